;(function () {
  // Which window and web view host this document.
  Object.defineProperty(window.__ORVIK_INTERNALS__, 'metadata', {
    value: {
      currentWindow: { label: __TEMPLATE_window_label__ },
      currentWebview: { label: __TEMPLATE_webview_label__ },
    },
  })
})()
