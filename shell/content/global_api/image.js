// image: RGBA images held natively by resource id.
const image = (function () {
  class Image extends Resource {
    // `rgba`: 4 bytes per pixel, row by row (an array of numbers, a Uint8Array or an ArrayBuffer).
    static async new(rgba, width, height) {
      const rid = await invoke('plugin:image|new', { rgba: transformImage(rgba), width, height })
      return new Image(rid)
    }

    static async fromBytes(bytes) {
      return new Image(await invoke('plugin:image|from_bytes', { bytes: transformImage(bytes) }))
    }

    static async fromPath(path) { return new Image(await invoke('plugin:image|from_path', { path })) }

    async rgba() { return new Uint8Array(await invoke('plugin:image|rgba', { rid: this.rid })) }

    async size() { return invoke('plugin:image|size', { rid: this.rid }) }
  }

  // An image argument as commands take it: an Image by its resource id, bytes as an array of
  // numbers, anything else (a resource id, a native icon name, null) unchanged.
  function transformImage(image) {
    if (image == null) return null
    if (image instanceof Image) return image.rid
    if (image instanceof ArrayBuffer) return Array.from(new Uint8Array(image))
    if (ArrayBuffer.isView(image)) return Array.from(new Uint8Array(image.buffer, image.byteOffset, image.byteLength))
    return image
  }

  return { Image, transformImage }
})()
