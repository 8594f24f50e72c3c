// tray: icons in the system tray. No tray family runs in this client, so every call is
// rejected with the bridge's answer for a missing family.
const tray = (function () {
  function trayOptions(options) {
    const out = { ...options }
    delete out.action
    if ('icon' in out) out.icon = image.transformImage(out.icon)
    if (out.menu) out.menu = [out.menu.rid, out.menu.kind]
    return out
  }

  class TrayIcon extends Resource {
    #id

    constructor(rid, id) {
      super(rid)
      this.#id = id
    }

    get id() {
      return this.#id
    }

    // `options.action` receives the tray's events.
    static async new(options = {}) {
      const handler = new Channel(options.action)
      try {
        const [rid, id] = await invoke('plugin:tray|new', { options: trayOptions(options), handler })
        return new TrayIcon(rid, id)
      } catch (failure) {
        handler.cleanupCallback()
        throw failure
      }
    }

    static async getById(id) {
      const rid = await invoke('plugin:tray|get_by_id', { id })
      return rid == null ? null : new TrayIcon(rid, id)
    }

    static removeById(id) { return invoke('plugin:tray|remove_by_id', { id }) }
  }

  // Setters by command and the key of their one argument.
  const setters = {
    setIcon: ['set_icon', 'icon', image.transformImage], setMenu: ['set_menu', 'menu', (m) => m && [m.rid, m.kind]],
    setTooltip: ['set_tooltip', 'tooltip'], setTitle: ['set_title', 'title'], setVisible: ['set_visible', 'visible'],
    setTempDirPath: ['set_temp_dir_path', 'path'], setIconAsTemplate: ['set_icon_as_template', 'asTemplate'],
    setShowMenuOnLeftClick: ['set_show_menu_on_left_click', 'onLeft'],
  }
  for (const [method, [command, key, convert]] of Object.entries(setters)) {
    TrayIcon.prototype[method] = function (value) {
      return invoke(`plugin:tray|${command}`, { rid: this.rid, [key]: (convert ? convert(value) : value) ?? null })
    }
  }

  return { TrayIcon }
})()
