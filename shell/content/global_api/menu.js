// menu: native menus and their items, held by resource id. An item's `action` is called with
// the item's id each time the user activates it; it travels to the native side as a Channel.
const menu = (function () {
  const { transformImage } = image

  // Item options as the family reads them: `action` becomes the channel `handler` (nested
  // items included), items given as objects become [rid, kind] references, images become ids.
  function itemOptions(options) {
    if (options == null) return {}
    const out = { ...options }
    delete out.action
    if (typeof options.action === 'function') out.handler = new Channel(options.action)
    if ('icon' in options) out.icon = transformImage(options.icon)
    if (Array.isArray(options.items)) out.items = options.items.map(itemArgument)
    return out
  }

  function itemArgument(item) {
    return item instanceof MenuItemBase ? [item.rid, item.kind] : itemOptions(item)
  }

  function itemList(items) {
    return (Array.isArray(items) ? items : [items]).map(itemArgument)
  }

  function labelOf(window) {
    return window == null ? null : typeof window === 'string' ? window : window.label
  }

  // A pop-up position: a dpi value as it is; a plain {x, y} counts as logical pixels.
  function positionArgument(at) {
    if (at == null) return null
    return SERIALIZE_TO_IPC_FN in at ? at : new dpi.LogicalPosition(at.x, at.y)
  }

  async function create(Kind, kind, options) {
    const { handler, ...rest } = itemOptions(options)
    try {
      const [rid, id] = await invoke('plugin:menu|new', { kind, options: rest, handler: handler || null })
      return new Kind(rid, id)
    } catch (failure) {
      if (handler) handler.cleanupCallback()
      throw failure
    }
  }

  function menuOrNull(handle) {
    return handle ? new Menu(handle[0], handle[1]) : null
  }

  class MenuItemBase extends Resource {
    #id
    #kind

    constructor(rid, id, kind) {
      super(rid)
      this.#id = id
      this.#kind = kind
    }

    get id() {
      return this.#id
    }

    get kind() {
      return this.#kind
    }
  }

  function call(item, command, args) {
    return invoke(`plugin:menu|${command}`, { rid: item.rid, kind: item.kind, ...args })
  }

  // Methods that several kinds share, added to each kind that has them.
  const shared = {
    text() { return call(this, 'text') },
    setText(text) { return call(this, 'set_text', { text }) },
    isEnabled() { return call(this, 'is_enabled') },
    setEnabled(enabled) { return call(this, 'set_enabled', { enabled }) },
    setAccelerator(accelerator) { return call(this, 'set_accelerator', { accelerator }) },
    setIcon(icon) { return call(this, 'set_icon', { icon: transformImage(icon) }) },
    append(items) { return call(this, 'append', { items: itemList(items) }) },
    prepend(items) { return call(this, 'prepend', { items: itemList(items) }) },
    insert(items, position) { return call(this, 'insert', { items: itemList(items), position }) },
    remove(item) { return call(this, 'remove', { item: [item.rid, item.kind] }) },
    async removeAt(position) { return itemFromKind(await call(this, 'remove_at', { position })) },
    async items() { return (await call(this, 'items')).map(itemFromKind) },
    async get(id) { return itemFromKind(await call(this, 'get', { id })) },
    popup(at, window) { return call(this, 'popup', { window: labelOf(window), at: positionArgument(at) }) },
    async setAsWindowMenu(window) {
      return menuOrNull(await invoke('plugin:menu|set_as_window_menu', { rid: this.rid, window: labelOf(window) }))
    },
    async setAsAppMenu() { return menuOrNull(await invoke('plugin:menu|set_as_app_menu', { rid: this.rid })) },
    setAsWindowsMenuForNSApp() {
      return invoke('plugin:menu|set_as_windows_menu_for_nsapp', { rid: this.rid })
    },
    setAsHelpMenuForNSApp() { return invoke('plugin:menu|set_as_help_menu_for_nsapp', { rid: this.rid }) },
    isChecked() { return invoke('plugin:menu|is_checked', { rid: this.rid }) },
    setChecked(checked) { return invoke('plugin:menu|set_checked', { rid: this.rid, checked }) },
  }

  const containerMethods = ['append', 'prepend', 'insert', 'remove', 'removeAt', 'items', 'get', 'popup']
  const itemMethods = ['text', 'setText', 'isEnabled', 'setEnabled']

  function kindClass(name, kind, methods) {
    const value = class extends MenuItemBase {
      constructor(rid, id) { super(rid, id, kind) }

      static new(options) { return create(value, kind, options) }
    }
    Object.defineProperty(value, 'name', { value: name })
    for (const method of methods) value.prototype[method] = shared[method]
    return value
  }

  const Menu = kindClass('Menu', 'Menu', [...containerMethods, 'setAsWindowMenu', 'setAsAppMenu'])
  Menu.default = async function () {
    const [rid, id] = await invoke('plugin:menu|create_default')
    return new Menu(rid, id)
  }
  const Submenu = kindClass('Submenu', 'Submenu', [
    ...containerMethods,
    ...itemMethods,
    'setIcon',
    'setAsWindowsMenuForNSApp',
    'setAsHelpMenuForNSApp',
  ])
  const MenuItem = kindClass('MenuItem', 'MenuItem', [...itemMethods, 'setAccelerator'])
  const CheckMenuItem = kindClass('CheckMenuItem', 'Check', [
    ...itemMethods,
    'setAccelerator',
    'isChecked',
    'setChecked',
  ])
  const IconMenuItem = kindClass('IconMenuItem', 'Icon', [...itemMethods, 'setAccelerator', 'setIcon'])
  const PredefinedMenuItem = kindClass('PredefinedMenuItem', 'Predefined', ['text', 'setText'])

  const classes = { Menu, Submenu, MenuItem, Check: CheckMenuItem, Icon: IconMenuItem, Predefined: PredefinedMenuItem }

  // An item description [rid, id, kind] as an object of its class; null stays null.
  function itemFromKind(description) {
    if (description == null) return null
    const [rid, id, kind] = description
    const Kind = classes[kind]
    if (!Kind) throw new Error(`unknown menu item kind ${kind}`)
    return new Kind(rid, id)
  }

  // Names of system icons for icon items; only some platforms draw them.
  const NativeIcon = Object.freeze(
    Object.fromEntries(
      ['Add', 'Remove', 'Folder', 'Home', 'Info', 'User', 'UserGroup', 'Network', 'Computer', 'Trash', 'Bookmarks', 'Refresh']
        .map((name) => [name, name]),
    ),
  )

  return { CheckMenuItem, IconMenuItem, Menu, MenuItem, NativeIcon, PredefinedMenuItem, Submenu, itemFromKind }
})()
