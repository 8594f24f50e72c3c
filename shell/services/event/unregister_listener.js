function unregisterListener(event, eventId) {
  // Releases the page callback of a subscription; the registry entry itself stays, and a later
  // delivery for it finds no callback.
  const registry = window[__TEMPLATE_listeners_object_name__] || {}
  const listeners = registry[event] || {}
  const listener = listeners[eventId]
  if (listener) {
    window.__ORVIK_INTERNALS__.unregisterCallback(listener.handlerId)
  }
}
