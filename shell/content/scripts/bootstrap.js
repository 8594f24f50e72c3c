;(function () {
  Object.defineProperty(window, 'isOrvik', { value: true })
  // The internals object gathers the bridge's page half; the scripts that follow define their
  // members on it, each read-only.
  if (!('__ORVIK_INTERNALS__' in window)) {
    const internals = {}
    Object.defineProperty(internals, 'plugins', { value: {} })
    Object.defineProperty(window, '__ORVIK_INTERNALS__', { value: internals })
  }
})()
