;(function () {
  const registryName = __TEMPLATE_listeners_object_name__

  // Called by the native side with an event ({event, payload}) and the identifiers of the
  // subscriptions it serves; runs the page callback of each subscription this document knows.
  Object.defineProperty(window, __TEMPLATE_listeners_function_name__, {
    value: function deliverEvent(eventData, ids) {
      const registry = window[registryName]
      const listeners = (registry && registry[eventData.event]) || {}
      for (const id of ids) {
        const listener = listeners[id]
        if (listener) {
          eventData.id = id
          window.__ORVIK_INTERNALS__.runCallback(listener.handlerId, eventData)
        }
      }
    },
  })
})()
