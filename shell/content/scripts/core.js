;(function () {
  const osName = __TEMPLATE_os_name__
  const protocolScheme = __TEMPLATE_protocol_scheme__
  const internals = window.__ORVIK_INTERNALS__

  function define(name, value) {
    Object.defineProperty(internals, name, { value })
  }

  function convertFileSrc(filePath, protocol = 'asset') {
    const path = encodeURIComponent(filePath)
    if (osName === 'windows' || osName === 'android') {
      return `${protocolScheme}://${protocol}.localhost/${path}`
    }
    return `${protocol}://localhost/${path}`
  }

  // Identifier -> function that receives the native side's answer.
  const callbacks = new Map()

  function unregisterCallback(id) {
    callbacks.delete(id)
  }

  // Random identifiers, drawn from the engine a batch at a time: every call takes two.
  const drawn = new Uint32Array(64)
  let unused = 0

  function drawId() {
    if (unused === 0) {
      crypto.getRandomValues(drawn)
      unused = drawn.length
    }
    const id = drawn[drawn.length - unused]
    unused -= 1
    return id
  }

  function transformCallback(callback, once = false) {
    // Drawn until free: with thousands of calls in flight two draws meet now and then, and the
    // later one would take the earlier call's answer.
    let id
    do {
      id = drawId()
    } while (callbacks.has(id))
    callbacks.set(id, (data) => {
      if (once) {
        unregisterCallback(id)
      }
      return callback && callback(data)
    })
    return id
  }

  function runCallback(id, data) {
    const callback = callbacks.get(id)
    if (callback) {
      callback(data)
    } else {
      console.warn(
        `[ORVIK] Couldn't find callback id ${id}. This can happen when the page is reloaded ` +
          'while the native side is still running an asynchronous operation.',
      )
    }
  }

  // Calls made before the ipc member exists wait here and are sent, in order, once it does.
  const waitingForIpc = []

  function sendWaitingCallsOnceIpcExists() {
    if (internals.ipc) {
      for (const send of waitingForIpc.splice(0)) {
        send()
      }
    } else {
      setTimeout(sendWaitingCallsOnceIpcExists, 50)
    }
  }

  function invoke(cmd, payload = {}, options) {
    return new Promise((resolve, reject) => {
      const callback = transformCallback((data) => {
        resolve(data)
        unregisterCallback(error)
      }, true)
      const error = transformCallback((data) => {
        reject(data)
        unregisterCallback(callback)
      }, true)
      const send = () => {
        try {
          internals.ipc({ cmd, callback, error, payload, options })
        } catch (failure) {
          // The message could not even be built (a payload that cannot be serialised).
          unregisterCallback(callback)
          unregisterCallback(error)
          reject(failure)
        }
      }
      if (internals.ipc) {
        send()
      } else {
        waitingForIpc.push(send)
        if (waitingForIpc.length === 1) {
          sendWaitingCallsOnceIpcExists()
        }
      }
    })
  }

  define('convertFileSrc', convertFileSrc)
  define('transformCallback', transformCallback)
  define('unregisterCallback', unregisterCallback)
  define('runCallback', runCallback)
  define('callbacks', callbacks)
  define('invoke', invoke)
})()
