;(function () {
  const internals = window.__ORVIK_INTERNALS__
  const pattern = internals.__ORVIK_PATTERN__.pattern
  // Only the isolation pattern would route calls through a frame at this origin; this shell
  // runs the brownfield pattern, where calls go straight to postMessage.
  const isolationOrigin = __TEMPLATE_isolation_origin__

  Object.defineProperty(internals, 'ipc', {
    value: function ipc(message) {
      if (pattern === 'brownfield') {
        internals.postMessage(message)
        return
      }
      console.error(`[ORVIK] The "${pattern}" pattern is not supported (isolation origin "${isolationOrigin}"); ` +
        `the call ${message && message.cmd} was not sent`)
    },
  })
})()
