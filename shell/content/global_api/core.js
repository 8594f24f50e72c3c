  // core: calling native commands, callbacks, file addresses.
  const SERIALIZE_TO_IPC_FN = '__ORVIK_TO_IPC_KEY__'

  function transformCallback(callback, once = false) {
    return window.__ORVIK_INTERNALS__.transformCallback(callback, once)
  }

  function invoke(cmd, args = {}, options) {
    return window.__ORVIK_INTERNALS__.invoke(cmd, args, options)
  }

  function convertFileSrc(filePath, protocol = 'asset') {
    return window.__ORVIK_INTERNALS__.convertFileSrc(filePath, protocol)
  }

  function isOrvik() {
    return !!(globalThis || window).isOrvik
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

    cleanupCallback() {
      window.__ORVIK_INTERNALS__.unregisterCallback(this.#id)
    }

    [SERIALIZE_TO_IPC_FN]() {
      return `__CHANNEL__:${this.#id}`
    }

    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]()
    }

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

  const core = { Channel, SERIALIZE_TO_IPC_FN, convertFileSrc, invoke, isOrvik, transformCallback }
