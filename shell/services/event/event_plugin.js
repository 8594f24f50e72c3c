Object.defineProperty(window, '__ORVIK_EVENT_PLUGIN_INTERNALS__', {
  value: {
    unregisterListener: __RAW_unregister_listener_function__,
  },
})
