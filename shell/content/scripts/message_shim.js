;(function () {
  // The one door from page script to the native side: a frozen object whose postMessage hands
  // a text to the web engine's message channel.
  const ipc = Object.freeze({
    postMessage(message) {
      __RAW_message_target__(message)
    },
  })
  Object.defineProperty(window, 'ipc', { value: ipc })
})()
