function processIpcMessage(message) {
  // Binary data travels as raw bytes; everything else as JSON, where maps become plain objects,
  // byte buffers become arrays of numbers, and objects that know how to serialise themselves
  // for the bridge do so.
  if (message instanceof ArrayBuffer || ArrayBuffer.isView(message) || Array.isArray(message)) {
    return { contentType: 'application/octet-stream', data: message }
  }
  const data = JSON.stringify(message, (_key, value) => {
    if (value instanceof Map) {
      return Object.fromEntries(value.entries())
    }
    if (value instanceof Uint8Array) {
      return Array.from(value)
    }
    if (value instanceof ArrayBuffer) {
      return Array.from(new Uint8Array(value))
    }
    if (typeof value === 'object' && value !== null && '__ORVIK_TO_IPC_KEY__' in value) {
      return value.__ORVIK_TO_IPC_KEY__()
    }
    return value
  })
  return { contentType: 'application/json', data }
}
