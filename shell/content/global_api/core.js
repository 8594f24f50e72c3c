// core: calling native commands, callbacks, file addresses, native objects held by id.
const SERIALIZE_TO_IPC_FN = '__ORVIK_TO_IPC_KEY__'
const internals = () => window.__ORVIK_INTERNALS__

// What a page's own tests put in place of the bridge (the mocks namespace); empty otherwise.
const mocked = { ipc: null, osName: null, windows: null }

function transformCallback(callback, once = false) {
  return internals().transformCallback(callback, once)
}

// Every wrapper of this object calls through here, so a mocked bridge sees every call.
function invoke(cmd, args = {}, options) {
  if (mocked.ipc) {
    const handler = mocked.ipc
    return new Promise((resolve) => resolve(handler(cmd, args, options)))
  }
  return internals().invoke(cmd, args, options)
}

function convertFileSrc(filePath, protocol = 'asset') {
  if (mocked.osName) {
    const path = encodeURIComponent(filePath)
    return mocked.osName === 'windows' || mocked.osName === 'android'
      ? `http://${protocol}.localhost/${path}`
      : `${protocol}://localhost/${path}`
  }
  return internals().convertFileSrc(filePath, protocol)
}

function isOrvik() {
  return !!(globalThis || window).isOrvik
}

// The labels this document lives in (or the mocked ones).
function currentLabels() {
  if (mocked.windows) return { window: mocked.windows[0], webview: mocked.windows[0] }
  const metadata = internals().metadata
  return { window: metadata.currentWindow.label, webview: metadata.currentWebview.label }
}

// A stream of messages from a native command to one function of the page. Pass the channel as
// (part of) a command's payload; it travels as its `ChannelRef` text, "__CHANNEL__:<id>".
// Messages carry a running index and are delivered strictly in index order, even when a later
// one (written into its script) arrives before an earlier one (fetched because it was large).
// The native side ends the stream with the index one past its last message; once everything up
// to it has been delivered, the channel unregisters its callback.
class Channel {
  #onmessage
  #nextMessageIndex = 0
  #heldMessages = new Map()
  #endIndex = undefined
  #id

  constructor(onmessage) {
    this.#onmessage = onmessage || (() => {})
    this.#id = transformCallback((response) => this.#receive(response))
  }

  get id() {
    return this.#id
  }

  get onmessage() {
    return this.#onmessage
  }

  set onmessage(handler) {
    this.#onmessage = handler
  }

  cleanupCallback() { window.__ORVIK_INTERNALS__.unregisterCallback(this.#id) }

  [SERIALIZE_TO_IPC_FN]() {
    return `__CHANNEL__:${this.#id}`
  }

  toJSON() { return this[SERIALIZE_TO_IPC_FN]() }

  #receive(response) {
    const index = response.index
    if ('end' in response) {
      if (index === this.#nextMessageIndex) {
        this.cleanupCallback()
      } else {
        this.#endIndex = index
      }
      return
    }
    if (index !== this.#nextMessageIndex) {
      this.#heldMessages.set(index, response.message)
      return
    }
    this.#deliver(response.message)
    this.#nextMessageIndex += 1
    while (this.#heldMessages.has(this.#nextMessageIndex)) {
      const message = this.#heldMessages.get(this.#nextMessageIndex)
      this.#heldMessages.delete(this.#nextMessageIndex)
      this.#deliver(message)
      this.#nextMessageIndex += 1
    }
    if (this.#nextMessageIndex === this.#endIndex) {
      this.cleanupCallback()
    }
  }

  #deliver(message) {
    try {
      this.#onmessage(message)
    } catch (error) {
      // A failing handler must not stall the stream: report the error on its own.
      queueMicrotask(() => {
        throw error
      })
    }
  }
}

// A native object that the page holds by its resource id; `close` releases it.
class Resource {
  #rid

  constructor(rid) { this.#rid = rid }

  get rid() {
    return this.#rid
  }

  async close() { await invoke('plugin:resources|close', { rid: this.rid }) }
}

// A subscription to a family's own events, made by addPluginListener.
class PluginListener {
  constructor(plugin, event, channelId) {
    this.plugin = plugin
    this.event = event
    this.channelId = channelId
  }

  async unregister() {
    await invoke(`plugin:${this.plugin}|remove_listener`, { event: this.event, channelId: this.channelId })
  }
}

async function addPluginListener(plugin, event, cb) {
  const handler = new Channel(cb)
  try {
    await invoke(`plugin:${plugin}|register_listener`, { event, handler })
  } catch (failure) {
    handler.cleanupCallback()
    throw failure
  }
  return new PluginListener(plugin, event, handler.id)
}

function checkPermissions(plugin) {
  return invoke(`plugin:${plugin}|check_permissions`)
}

function requestPermissions(plugin) {
  return invoke(`plugin:${plugin}|request_permissions`)
}

const core = {
  Channel,
  PluginListener,
  Resource,
  SERIALIZE_TO_IPC_FN,
  addPluginListener,
  checkPermissions,
  convertFileSrc,
  invoke,
  isOrvik,
  requestPermissions,
  transformCallback,
}
