// path: the application's base directories and path arithmetic by the platform's rules.
const path = (function () {
  // The numbering is the path family's.
  const directories = [
    'Audio', 'Cache', 'Config', 'Data', 'LocalData', 'Document', 'Download', 'Picture', 'Public', 'Video',
    'Resource', 'Temp', 'AppConfig', 'AppData', 'AppLocalData', 'AppCache', 'AppLog', 'Desktop', 'Executable',
    'Font', 'Home', 'Runtime', 'Template',
  ]
  const BaseDirectory = Object.freeze(Object.fromEntries(directories.map((name, at) => [name, at + 1])))

  const call = (command, args) => invoke(`plugin:path|${command}`, args)
  const directory = (name) => () => call('resolve_directory', { directory: BaseDirectory[name] })
  // The separator and list delimiter of the platform, from the path family's page globals.
  const plugin = () => window.__ORVIK_INTERNALS__.plugins.path

  return {
    BaseDirectory,
    appCacheDir: directory('AppCache'),
    appConfigDir: directory('AppConfig'),
    appDataDir: directory('AppData'),
    appLocalDataDir: directory('AppLocalData'),
    appLogDir: directory('AppLog'),
    audioDir: directory('Audio'),
    basename: (path, ext) => call('basename', { path, ext }),
    cacheDir: directory('Cache'),
    configDir: directory('Config'),
    dataDir: directory('Data'),
    delimiter: () => plugin().delimiter,
    desktopDir: directory('Desktop'),
    dirname: (path) => call('dirname', { path }),
    documentDir: directory('Document'),
    downloadDir: directory('Download'),
    executableDir: directory('Executable'),
    extname: (path) => call('extname', { path }),
    fontDir: directory('Font'),
    homeDir: directory('Home'),
    isAbsolute: (path) => call('is_absolute', { path }),
    join: (...paths) => call('join', { paths }),
    localDataDir: directory('LocalData'),
    normalize: (path) => call('normalize', { path }),
    pictureDir: directory('Picture'),
    publicDir: directory('Public'),
    resolve: (...paths) => call('resolve', { paths }),
    resolveResource: (resourcePath) =>
      call('resolve_directory', { directory: BaseDirectory.Resource, path: resourcePath }),
    resourceDir: directory('Resource'),
    runtimeDir: directory('Runtime'),
    sep: () => plugin().sep,
    tempDir: directory('Temp'),
    templateDir: directory('Template'),
    videoDir: directory('Video'),
  }
})()
