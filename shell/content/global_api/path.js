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
    // audioDir, appLocalDataDir, …: one function per base directory.
    ...Object.fromEntries(directories.map((name) => [name[0].toLowerCase() + name.slice(1) + 'Dir', directory(name)])),
    basename: (path, ext) => call('basename', { path, ext }),
    delimiter: () => plugin().delimiter,
    dirname: (path) => call('dirname', { path }),
    extname: (path) => call('extname', { path }),
    isAbsolute: (path) => call('is_absolute', { path }),
    join: (...paths) => call('join', { paths }),
    normalize: (path) => call('normalize', { path }),
    resolve: (...paths) => call('resolve', { paths }),
    resolveResource: (resourcePath) =>
      call('resolve_directory', { directory: BaseDirectory.Resource, path: resourcePath }),
    sep: () => plugin().sep,
  }
})()
