// app: facts about the application and its process.
const app = (function () {
  const BundleType = Object.freeze({
    Nsis: 'nsis',
    Msi: 'msi',
    Deb: 'deb',
    Rpm: 'rpm',
    AppImage: 'appimage',
    App: 'app',
  })

  const ask = (command, args) => () => invoke(`plugin:app|${command}`, args)

  async function defaultWindowIcon() {
    const rid = await invoke('plugin:app|default_window_icon')
    return rid == null ? null : new image.Image(rid)
  }

  return {
    BundleType,
    defaultWindowIcon,
    exit: (code = 0) => invoke('plugin:app|exit', { code }),
    fetchDataStoreIdentifiers: ask('fetch_data_store_identifiers'),
    getBundleType: ask('bundle_type'),
    getIdentifier: ask('identifier'),
    getName: ask('name'),
    getOrvikVersion: ask('orvik_version'),
    getVersion: ask('version'),
    hide: ask('app_hide'),
    // The back button of platforms that have one; its listener is the app family's own.
    onBackButtonPress: (handler) => addPluginListener('app', 'back-button', handler),
    removeDataStore: (uuid) => invoke('plugin:app|remove_data_store', { uuid }),
    setDockVisibility: (visible) => invoke('plugin:app|set_dock_visibility', { visible }),
    setTheme: (theme) => invoke('plugin:app|set_app_theme', { theme: theme ?? null }),
    show: ask('app_show'),
    supportsMultipleWindows: ask('supports_multiple_windows'),
  }
})()
