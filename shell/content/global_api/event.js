// event: listening to and emitting events.
const event = (function () {
  // The names of the events that the shell itself emits.
  const OrvikEvent = Object.freeze({
    WINDOW_RESIZED: 'orvik://resize',
    WINDOW_MOVED: 'orvik://move',
    WINDOW_CLOSE_REQUESTED: 'orvik://close-requested',
    WINDOW_DESTROYED: 'orvik://destroyed',
    WINDOW_FOCUS: 'orvik://focus',
    WINDOW_BLUR: 'orvik://blur',
    WINDOW_SCALE_FACTOR_CHANGED: 'orvik://scale-change',
    WINDOW_THEME_CHANGED: 'orvik://theme-changed',
    WINDOW_CREATED: 'orvik://window-created',
    WEBVIEW_CREATED: 'orvik://webview-created',
    DRAG_ENTER: 'orvik://drag-enter',
    DRAG_OVER: 'orvik://drag-over',
    DRAG_DROP: 'orvik://drag-drop',
    DRAG_LEAVE: 'orvik://drag-leave',
    SUSPENDED: 'orvik://suspended',
    RESUMED: 'orvik://resumed',
  })

  // A text names a label (any window or web view with it); an object is a target already.
  function labelTarget(target) {
    return typeof target === 'string' ? { kind: 'AnyLabel', label: target } : target
  }

  function listenTarget(options) {
    const target = options && options.target
    if (typeof target === 'object' && target !== null) return target
    if (typeof target === 'string') return { kind: 'AnyLabel', label: target }
    return { kind: 'Any' }
  }

  async function unlisten(event, eventId) {
    window.__ORVIK_EVENT_PLUGIN_INTERNALS__.unregisterListener(event, eventId)
    await invoke('plugin:event|unlisten', { event, eventId })
  }

  // Resolves to a function that ends the subscription.
  async function listen(event, handler, options) {
    const handlerId = internals().transformCallback(handler)
    let eventId
    try {
      eventId = await invoke('plugin:event|listen', {
        event,
        target: listenTarget(options),
        handler: handlerId,
      })
    } catch (failure) {
      // Nothing was subscribed: the handler is not kept.
      internals().unregisterCallback(handlerId)
      throw failure
    }
    return () => unlisten(event, eventId)
  }

  // Like listen, for the first delivery only: the subscription ends before the handler runs.
  function once(event, handler, options) {
    return listen(
      event,
      (eventData) => {
        unlisten(event, eventData.id).catch(() => {})
        handler(eventData)
      },
      options,
    )
  }

  async function emit(event, payload) {
    await invoke('plugin:event|emit', { event, payload })
  }

  async function emitTo(target, event, payload) {
    await invoke('plugin:event|emit_to', { target: labelTarget(target), event, payload })
  }

  return { OrvikEvent, emit, emitTo, listen, once }
})()
