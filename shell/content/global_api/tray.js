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

      static removeById(id) {
        return invoke('plugin:tray|remove_by_id', { id })
      }

      setIcon(icon) {
        return this.#call('set_icon', { icon: image.transformImage(icon) })
      }

      setMenu(menu) {
        return this.#call('set_menu', { menu: menu ? [menu.rid, menu.kind] : null })
      }

      setTooltip(tooltip) {
        return this.#call('set_tooltip', { tooltip: tooltip ?? null })
      }

      setTitle(title) {
        return this.#call('set_title', { title: title ?? null })
      }

      setVisible(visible) {
        return this.#call('set_visible', { visible })
      }

      setTempDirPath(path) {
        return this.#call('set_temp_dir_path', { path: path ?? null })
      }

      setIconAsTemplate(asTemplate) {
        return this.#call('set_icon_as_template', { asTemplate })
      }

      setShowMenuOnLeftClick(onLeft) {
        return this.#call('set_show_menu_on_left_click', { onLeft })
      }

      #call(command, args) {
        return invoke(`plugin:tray|${command}`, { rid: this.rid, ...args })
      }
    }

    return { TrayIcon }
  })()
