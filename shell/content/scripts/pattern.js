;(function () {
  function deepFreeze(object) {
    for (const key of Reflect.ownKeys(object)) {
      const value = object[key]
      if (value !== null && typeof value === 'object') {
        deepFreeze(value)
      }
    }
    return Object.freeze(object)
  }

  Object.defineProperty(window.__ORVIK_INTERNALS__, '__ORVIK_PATTERN__', {
    value: deepFreeze(__TEMPLATE_pattern__),
  })
})()
