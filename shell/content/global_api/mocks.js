// mocks: for a page's own tests, replace the bridge, the window list and the file-address
// form of convertFileSrc; clearMocks puts everything back.
const mocks = (function () {
  // `handler(cmd, payload, options)` answers every call of this object (a value or a promise;
  // a throw or a rejection rejects the call).
  function mockIPC(handler) {
    mocked.ipc = handler
  }

  // The first label is the current window and web view; all of them make up the lists.
  function mockWindows(current, ...additionalWindows) {
    mocked.windows = [current, ...additionalWindows]
  }

  // File addresses as the named operating system forms them.
  function mockConvertFileSrc(osName) {
    mocked.osName = osName
  }

  function clearMocks() {
    mocked.ipc = null
    mocked.windows = null
    mocked.osName = null
  }

  return { clearMocks, mockConvertFileSrc, mockIPC, mockWindows }
})()
