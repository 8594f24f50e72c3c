;(function () {
  // Sends call messages to the native side. The scheme road (an HTTP POST to the bridge scheme)
  // is tried first; when it fails once, for instance because the page's content security policy
  // does not admit the bridge address, the page switches for good to posting the call as one
  // JSON text through window.ipc.
  const processIpcMessage = __RAW_process_ipc_message_fn__
  const osName = __TEMPLATE_os_name__
  const fetchChannelDataCommand = __TEMPLATE_fetch_channel_data_command__
  // Proves to the native side that the page was prepared by this process. Held here only, out
  // of reach of the internals object.
  const invokeKey = __TEMPLATE_invoke_key__

  let customProtocolIpcFailed = false

  function schemeRoadAllowed(cmd) {
    // Android lets only the channel data fetch use the bridge scheme.
    return osName !== 'android' || cmd === fetchChannelDataCommand
  }

  function readBody(response) {
    const contentType = (response.headers.get('content-type') || '').split(',')[0]
    if (contentType === 'application/json') {
      return response.json()
    }
    if (contentType === 'text/plain') {
      return response.text()
    }
    return response.arrayBuffer()
  }

  function sendBySchemeRoad(message) {
    const { cmd, callback, error, payload, options } = message
    const { contentType, data } = processIpcMessage(payload)
    const headers = new Headers((options && options.headers) || {})
    headers.set('Content-Type', contentType)
    headers.set('Orvik-Callback', String(callback))
    headers.set('Orvik-Error', String(error))
    headers.set('Orvik-Invoke-Key', invokeKey)
    const internals = window.__ORVIK_INTERNALS__
    fetch(internals.convertFileSrc(cmd, 'ipc'), { method: 'POST', body: data, headers })
      .then((response) => {
        // Any status counts as an answer; only a request or body read that fails does not.
        const target = response.headers.get('Orvik-Response') === 'ok' ? callback : error
        return readBody(response).then((body) => ({ target, body }))
      })
      .then(
        ({ target, body }) => {
          internals.runCallback(target, body)
        },
        (failure) => {
          console.warn('IPC custom protocol failed, Orvik will now use the postMessage interface instead', failure)
          customProtocolIpcFailed = true
          try {
            sendIpcMessage(message)
          } catch (refusal) {
            // Refused before it left the page (too large to post): the call fails, it does not hang.
            internals.runCallback(error, String(refusal))
          }
        },
      )
  }

  function sendByPostingRoad(message) {
    const { cmd, callback, error, payload, options } = message
    const { data } = processIpcMessage({
      cmd,
      callback,
      error,
      options: { ...options, customProtocolIpcBlocked: customProtocolIpcFailed },
      payload,
      __ORVIK_INVOKE_KEY__: invokeKey,
    })
    window.ipc.postMessage(data)
  }

  function sendIpcMessage(message) {
    if (!customProtocolIpcFailed && schemeRoadAllowed(message.cmd)) {
      sendBySchemeRoad(message)
    } else {
      sendByPostingRoad(message)
    }
  }

  Object.defineProperty(window.__ORVIK_INTERNALS__, 'postMessage', { value: sendIpcMessage })
})()
