// The web view methods by name, shared with the windows-with-web-view, which take the same
// commands by their own label.
const webviewMethods = {}

// webview: the web views inside windows.
const webview = (function () {
  const { PhysicalPosition, PhysicalSize } = dpi

  // Methods by command: those that take only the label, and those that take a `value` too.
  const plain = {
    close: 'webview_close', show: 'webview_show', hide: 'webview_hide', setFocus: 'set_webview_focus',
    print: 'print', clearAllBrowsingData: 'clear_all_browsing_data',
  }
  const withValue = {
    setSize: 'set_webview_size', setPosition: 'set_webview_position', setAutoResize: 'set_webview_auto_resize',
    setZoom: 'set_webview_zoom', setBackgroundColor: 'set_webview_background_color',
  }

  class Webview extends Labelled {
    // With `options.skip` the object only addresses an existing web view; otherwise a web view
    // is created in `window` from `options`.
    constructor(window, label, options = {}) {
      super(label)
      this.window = window
      if (!options.skip) {
        const { skip, ...rest } = options
        announceCreation(
          this,
          invoke('plugin:webview|create_webview', { windowLabel: labelOf(window), options: { ...rest, label } }),
        )
      }
    }

    onDragDropEvent(handler) { return onDragDrop(this, handler) }
  }
  targetKinds.push([Webview, 'Webview'])
  addLookups(Webview, () => getCurrentWebview(), () => getAllWebviews())

  const methods = Object.assign(webviewMethods, {
    async position() {
      return new PhysicalPosition(await invoke('plugin:webview|webview_position', { label: this.label }))
    },
    async size() {
      return new PhysicalSize(await invoke('plugin:webview|webview_size', { label: this.label }))
    },
    reparent(window) {
      return invoke('plugin:webview|reparent', { label: this.label, window: labelOf(window) })
    },
  })
  for (const [method, command] of Object.entries(plain)) {
    methods[method] = function () {
      return invoke(`plugin:webview|${command}`, { label: this.label })
    }
  }
  for (const [method, command] of Object.entries(withValue)) {
    methods[method] = function (value) {
      return invoke(`plugin:webview|${command}`, { label: this.label, value: value ?? null })
    }
  }
  for (const [method, body] of Object.entries(methods)) {
    Object.defineProperty(Webview.prototype, method, { value: body, writable: true, configurable: true })
  }

  function getCurrentWebview() {
    const labels = currentLabels()
    return new Webview(new windowApi.Window(labels.window, { skip: true }), labels.webview, { skip: true })
  }

  async function getAllWebviews() {
    const entries = mocked.windows
      ? mocked.windows.map((label) => ({ windowLabel: label, label }))
      : await invoke('plugin:webview|get_all_webviews')
    return entries.map(
      (entry) => new Webview(new windowApi.Window(entry.windowLabel, { skip: true }), entry.label, { skip: true }),
    )
  }

  return { Webview, getAllWebviews, getCurrentWebview }
})()

// webviewWindow: a window holding one web view of the same label, both addressed by it.
const webviewWindow = (function () {
  class WebviewWindow extends windowApi.Window {
    constructor(label, options = {}) {
      super(label, { skip: true })
      if (!options.skip) {
        const { skip, ...rest } = options
        announceCreation(
          this,
          invoke('plugin:webview|create_webview_window', {
            options: { ...rest, parent: labelOf(rest.parent) ?? undefined, label },
          }),
        )
      }
    }
  }
  targetKinds.unshift([WebviewWindow, 'WebviewWindow'])
  addLookups(WebviewWindow, () => getCurrentWebviewWindow(), () => getAllWebviewWindows())
  // The web view's own commands; where both have a method of one name, the window's stays.
  for (const [method, body] of Object.entries(webviewMethods)) {
    if (!(method in WebviewWindow.prototype)) {
      Object.defineProperty(WebviewWindow.prototype, method, { value: body, writable: true, configurable: true })
    }
  }

  function getCurrentWebviewWindow() {
    return new WebviewWindow(currentLabels().webview, { skip: true })
  }

  async function getAllWebviewWindows() {
    const all = await webview.getAllWebviews()
    return all
      .filter((view) => view.label === view.window.label)
      .map((view) => new WebviewWindow(view.label, { skip: true }))
  }

  return { WebviewWindow, getAllWebviewWindows, getCurrentWebviewWindow }
})()
