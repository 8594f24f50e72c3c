return {
  app,
  core,
  dpi,
  event,
  image,
  menu,
  mocks,
  path,
  tray,
  webview,
  webviewWindow,
  window: windowApi,
}
})()
window.__ORVIK__ = __ORVIK_IIFE__
