// Windows, web views and windows-with-web-view are objects addressed by label. They subscribe
// with a target of their own kind and label; "orvik://created" and "orvik://error" never leave
// the page: each object keeps their subscribers and calls them itself (event id -1).
const pageOnlyEvents = ['orvik://created', 'orvik://error']
const targetKinds = []

function labelOf(value) {
  return value == null ? null : typeof value === 'string' ? value : value.label
}

class Labelled {
  #local = new Map()

  constructor(label) { this.label = label }

  async listen(name, handler) {
    if (!pageOnlyEvents.includes(name)) return event.listen(name, handler, { target: this.#target() })
    return this.#listenLocally(name, handler)
  }

  async once(name, handler) {
    if (!pageOnlyEvents.includes(name)) return event.once(name, handler, { target: this.#target() })
    const stop = this.#listenLocally(name, (delivered) => {
      stop()
      handler(delivered)
    })
    return stop
  }

  async emit(name, payload) { if (!this.#emitLocally(name, payload)) await event.emit(name, payload) }

  async emitTo(target, name, payload) {
    if (!this.#emitLocally(name, payload)) await event.emitTo(target, name, payload)
  }

  #emitLocally(name, payload) {
    if (!pageOnlyEvents.includes(name)) return false
    for (const handler of (this.#local.get(name) || []).slice()) handler({ event: name, id: -1, payload })
    return true
  }

  #listenLocally(name, handler) {
    const handlers = this.#local.get(name) || []
    this.#local.set(name, handlers)
    handlers.push(handler)
    return async () => {
      const at = handlers.indexOf(handler)
      if (at >= 0) handlers.splice(at, 1)
    }
  }

  #target() { return { kind: targetKinds.find(([Kind]) => this instanceof Kind)[1], label: this.label } }
}

// Starts creating a native object; the outcome reaches the object's page-only events.
function announceCreation(object, creation) {
  creation.then(
    () => object.emit('orvik://created'),
    (failure) => object.emit('orvik://error', failure),
  )
}

// The drag events of a window or web view, as one handler's { type, paths, position }.
async function onDragDrop(object, handler) {
  const forward = (type) => (delivered) => {
    const payload = { type }
    if (delivered.payload && delivered.payload.paths) payload.paths = delivered.payload.paths
    if (delivered.payload && delivered.payload.position) {
      payload.position = new dpi.PhysicalPosition(delivered.payload.position)
    }
    handler({ ...delivered, payload })
  }
  return listenAll(object, [
    ['orvik://drag-enter', forward('enter')],
    ['orvik://drag-over', forward('over')],
    ['orvik://drag-drop', forward('drop')],
    ['orvik://drag-leave', forward('leave')],
  ])
}

// The static getCurrent, getAll and getByLabel of a class addressed by label.
function addLookups(Kind, current, all) {
  Kind.getCurrent = current
  Kind.getAll = all
  Kind.getByLabel = async (label) => (await all()).find((object) => object.label === label) || null
}

// Several subscriptions ended by one function.
async function listenAll(object, pairs) {
  const stops = await Promise.all(pairs.map(([name, handler]) => object.listen(name, handler)))
  return () => Promise.all(stops.map((stop) => stop())).then(() => undefined)
}

// window: native windows.
const windowApi = (function () {
  const { LogicalPosition, LogicalSize, PhysicalPosition, PhysicalSize } = dpi

  class CloseRequestedEvent {
    #prevented = false

    constructor(delivered) {
      this.event = delivered.event
      this.id = delivered.id
    }

    preventDefault() { this.#prevented = true }

    isPreventDefault() { return this.#prevented }
  }

  class Window extends Labelled {
    // With `options.skip` the object only addresses an existing window; otherwise the window
    // is created from `options` (the window fields of the configuration).
    constructor(label, options = {}) {
      super(label)
      if (!options.skip) {
        const { skip, ...rest } = options
        announceCreation(
          this,
          invoke('plugin:window|create', { options: { ...rest, parent: labelOf(rest.parent) ?? undefined, label } }),
        )
      }
    }

    static async getFocusedWindow() {
      for (const window of await getAllWindows()) if (await window.isFocused()) return window
      return null
    }

    requestUserAttention(type) { return this.#call('request_user_attention', type == null ? null : { type }) }

    clearEffects() { return this.#call('set_effects', null) }

    // Each limit is a pixel unit ({ Logical: n } or { Physical: n }); a bare number is logical.
    setSizeConstraints(constraints) {
      const unit = (v) => (v == null ? null : typeof v === 'number' ? { Logical: v } : v)
      const keys = ['minWidth', 'minHeight', 'maxWidth', 'maxHeight']
      const value = Object.fromEntries(keys.map((key) => [key, unit(constraints && constraints[key])]))
      return this.#call('set_size_constraints', value)
    }

    setIcon(icon) { return this.#call('set_icon', image.transformImage(icon)) }

    setOverlayIcon(icon) { return this.#call('set_overlay_icon', image.transformImage(icon)) }

    onResized(handler) {
      return this.listen('orvik://resize', (e) => handler({ ...e, payload: new PhysicalSize(e.payload) }))
    }

    onMoved(handler) {
      return this.listen('orvik://move', (e) => handler({ ...e, payload: new PhysicalPosition(e.payload) }))
    }

    // The handler may call preventDefault() on the event to keep the window; otherwise the
    // window is destroyed once the handler (and the promise it returns) has finished.
    onCloseRequested(handler) {
      return this.listen('orvik://close-requested', async (delivered) => {
        const request = new CloseRequestedEvent(delivered)
        await handler(request)
        if (!request.isPreventDefault()) await this.destroy()
      })
    }

    onFocusChanged(handler) {
      return listenAll(this, [
        ['orvik://focus', (e) => handler({ ...e, payload: true })],
        ['orvik://blur', (e) => handler({ ...e, payload: false })],
      ])
    }

    onScaleChanged(handler) {
      return this.listen('orvik://scale-change', (e) =>
        handler({ ...e, payload: { scaleFactor: e.payload.scaleFactor, size: new PhysicalSize(e.payload.size) } }),
      )
    }

    onThemeChanged(handler) { return this.listen('orvik://theme-changed', handler) }

    onDragDropEvent(handler) { return onDragDrop(this, handler) }

    #call(command, value) { return invoke(`plugin:window|${command}`, { label: this.label, value }) }
  }
  targetKinds.push([Window, 'Window'])
  addLookups(Window, () => getCurrentWindow(), () => getAllWindows())

  // Methods by name (the command is the name in snake case): those that take only the label,
  // and those that take the label and one `value`.
  const plain = [
    'title', 'theme', 'scaleFactor', 'isFullscreen', 'isMinimized', 'isMaximized', 'isFocused',
    'isDecorated', 'isResizable', 'isMaximizable', 'isMinimizable', 'isClosable', 'isVisible', 'isEnabled',
    'isAlwaysOnTop', 'activityName', 'sceneIdentifier', 'center', 'maximize', 'unmaximize', 'toggleMaximize',
    'minimize', 'unminimize', 'show', 'hide', 'close', 'destroy', 'setFocus', 'startDragging',
  ]
  const withValue = [
    'setResizable', 'setMaximizable', 'setMinimizable', 'setClosable', 'setTitle', 'setDecorations',
    'setShadow', 'setEffects', 'setAlwaysOnTop', 'setAlwaysOnBottom', 'setContentProtected', 'setSize',
    'setMinSize', 'setMaxSize', 'setPosition', 'setFullscreen', 'setFullscreenOnMonitor',
    'setSimpleFullscreen', 'setFocusable', 'setSkipTaskbar', 'setCursorGrab', 'setCursorVisible',
    'setCursorIcon', 'setCursorPosition', 'setIgnoreCursorEvents', 'startResizeDragging', 'setBadgeCount',
    'setBadgeLabel', 'setProgressBar', 'setVisibleOnAllWorkspaces', 'setTitleBarStyle', 'setBackgroundColor',
    'setTheme', 'setEnabled',
  ]
  const define = (method, body) =>
    Object.defineProperty(Window.prototype, method, { value: body, writable: true, configurable: true })
  const command = (method) => 'plugin:window|' + method.replace(/[A-Z]/g, (letter) => '_' + letter.toLowerCase())
  for (const method of plain) {
    define(method, function () {
      return invoke(command(method), { label: this.label })
    })
  }
  const converted = {
    innerPosition: ['inner_position', PhysicalPosition], outerPosition: ['outer_position', PhysicalPosition],
    innerSize: ['inner_size', PhysicalSize], outerSize: ['outer_size', PhysicalSize],
  }
  for (const [method, [command, Kind]] of Object.entries(converted)) {
    define(method, async function () {
      return new Kind(await invoke(`plugin:window|${command}`, { label: this.label }))
    })
  }
  for (const method of withValue) {
    define(method, function (value) {
      return invoke(command(method), { label: this.label, value: value ?? null })
    })
  }

  function getCurrentWindow() {
    return new Window(currentLabels().window, { skip: true })
  }

  async function getAllWindows() {
    const labels = mocked.windows || (await invoke('plugin:window|get_all_windows'))
    return labels.map((label) => new Window(label, { skip: true }))
  }

  function monitor(answer) {
    if (answer == null) return null
    const area = answer.workArea
    return {
      name: answer.name,
      size: new PhysicalSize(answer.size),
      position: new PhysicalPosition(answer.position),
      workArea: { position: new PhysicalPosition(area.position), size: new PhysicalSize(area.size) },
      scaleFactor: answer.scaleFactor,
    }
  }

  const currentMonitor = async () => monitor(await invoke('plugin:window|current_monitor'))
  const primaryMonitor = async () => monitor(await invoke('plugin:window|primary_monitor'))
  const monitorFromPoint = async (x, y) => monitor(await invoke('plugin:window|monitor_from_point', { x, y }))
  const availableMonitors = async () => (await invoke('plugin:window|available_monitors')).map(monitor)
  const cursorPosition = async () => new PhysicalPosition(await invoke('plugin:window|cursor_position'))

  const names = (list) => Object.freeze(Object.fromEntries(list.map(([key, value]) => [key, value])))
  const UserAttentionType = names([['Critical', 'Critical'], ['Informational', 'Informational']])
  const ProgressBarStatus = names(
    ['None', 'Normal', 'Indeterminate', 'Paused', 'Error'].map((name) => [name, name.toLowerCase()]),
  )
  const Effect = names(
    ['Mica', 'MicaDark', 'MicaLight', 'Tabbed', 'TabbedDark', 'TabbedLight', 'Blur', 'Acrylic'].map((name) => [
      name,
      name.charAt(0).toLowerCase() + name.slice(1),
    ]),
  )
  const EffectState = names([
    ['FollowsWindowActiveState', 'followsWindowActiveState'],
    ['Active', 'active'],
    ['Inactive', 'inactive'],
  ])

  return {
    CloseRequestedEvent,
    Effect,
    EffectState,
    LogicalPosition,
    LogicalSize,
    PhysicalPosition,
    PhysicalSize,
    ProgressBarStatus,
    UserAttentionType,
    Window,
    availableMonitors,
    currentMonitor,
    cursorPosition,
    getAllWindows,
    getCurrentWindow,
    monitorFromPoint,
    primaryMonitor,
  }
})()
