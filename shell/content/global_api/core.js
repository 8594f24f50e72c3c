  // core: calling native commands, callbacks, file addresses.
  const SERIALIZE_TO_IPC_FN = '__ORVIK_TO_IPC_KEY__'

  function transformCallback(callback, once = false) {
    return window.__ORVIK_INTERNALS__.transformCallback(callback, once)
  }

  function invoke(cmd, args = {}, options) {
    return window.__ORVIK_INTERNALS__.invoke(cmd, args, options)
  }

  function convertFileSrc(filePath, protocol = 'asset') {
    return window.__ORVIK_INTERNALS__.convertFileSrc(filePath, protocol)
  }

  function isOrvik() {
    return !!(globalThis || window).isOrvik
  }

  const core = { SERIALIZE_TO_IPC_FN, convertFileSrc, invoke, isOrvik, transformCallback }
