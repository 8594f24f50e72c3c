  return { core, event }
})()
window.__ORVIK__=__ORVIK_IIFE__;
