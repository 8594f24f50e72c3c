#pragma once
// A page for tests of the global page API: JavaScriptCore with a fake of the internals object
// whose `invoke` records each call as the native side would receive it (the payload put through
// the page's real message-serialising function) and answers from `test.answers`:
//   test.answers[cmd] = value | (payload) => value | { reject: text }
// Callbacks registered through the fake are real and run with `deliver(id, data)`.

#include <string>
#include <string_view>

#include "content/global_api.hpp"
#include "content/initialization_scripts.hpp"
#include "script_page.hpp"

namespace orvik::content::test {

inline constexpr std::string_view global_api_environment = R"js(
var window = globalThis
var test = { calls: [], answers: {}, unregistered: [], warnings: [], nextId: 1, out: undefined }
globalThis.console = { warn: (...parts) => test.warnings.push(parts.join(' ')), error() {}, log() {} }
globalThis.setTimeout = () => {}
const callbacks = new Map()
window.__ORVIK_INTERNALS__ = {
  metadata: { currentWindow: { label: 'main' }, currentWebview: { label: 'main' } },
  plugins: { path: { sep: '/', delimiter: ':' } },
  callbacks,
  transformCallback(callback, once) {
    const id = test.nextId++
    callbacks.set(id, (data) => {
      if (once) callbacks.delete(id)
      return callback && callback(data)
    })
    return id
  },
  unregisterCallback(id) { callbacks.delete(id) },
  convertFileSrc: (path, protocol) => `internals ${protocol} ${path}`,
  invoke(cmd, payload = {}, options) {
    const wire = JSON.parse(processIpcMessage(payload).data)
    test.calls.push([cmd, wire])
    const answer = test.answers[cmd]
    if (answer && answer.reject) return Promise.reject(answer.reject)
    return new Promise((resolve) => resolve(typeof answer === 'function' ? answer(wire) : answer === undefined ? null : answer))
  },
}
window.__ORVIK_EVENT_PLUGIN_INTERNALS__ = { unregisterListener: (event, id) => test.unregistered.push([event, id]) }
function deliver(id, data) { callbacks.get(id)(data) }
// Keeps the outcome of a promise in test.out, as ['ok', value] or ['error', text].
function settle(promise) {
  test.out = 'pending'
  promise.then((value) => { test.out = ['ok', value] }, (error) => { test.out = ['error', String(error)] })
}
)js";

class GlobalApiPage : public test_support::ScriptPage {
 public:
  GlobalApiPage() : ScriptPage(global_api_environment) {
    run("var processIpcMessage = (" + std::string(process_ipc_message_function()) + ")");
    run(global_api_script());
  }

  // The calls made by `code`, as JSON [[cmd, payload], ...].
  std::string calls_of(const std::string& code) {
    run("test.calls = []");
    run(code);
    return run("JSON.stringify(test.calls)");
  }

  // Runs `promise_code` and answers its outcome as JSON ['ok', value] or ['error', text].
  std::string outcome_of(const std::string& promise_code) {
    run("settle(" + promise_code + ")");
    return run("JSON.stringify(test.out)");
  }
};

}  // namespace orvik::content::test
