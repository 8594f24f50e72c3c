// The page scripts run in a script engine (JavaScriptCore) against a small fake of the browser
// environment: window, crypto, fetch, Headers, console, setTimeout and enough DOM for the
// drag-region listener. What the fake records is read back through the global `test`.

#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "content/initialization_scripts.hpp"
#include "services/event/page_script.hpp"
#include "services/path/page_script.hpp"
#include "services/window/page_script.hpp"
#include "content/page_scripts.hpp"
#include "script_page.hpp"
#include "support/script_template.hpp"

namespace orvik::content {
namespace {

using ::testing::HasSubstr;

// This fixed key must reappear unchanged in the Orvik-Invoke-Key header on the scheme road and in
// the __ORVIK_INVOKE_KEY__ field of posted messages.
constexpr std::string_view invoke_key = "k3Y.0123456789abcdef";

// The fake makes every step deterministic. getRandomValues hands out 1000, 1001 and so on, so the
// first callback and error ids are 1000 and 1001. setTimeout only queues, and runTimers empties
// the queue before running it, so a timer queued while running waits for the next runTimers. fetch
// never settles by itself: tests call the stored resolve or reject. mouse hands the same event
// object to every listener of its type.
constexpr std::string_view fake_environment = R"js(
var window = globalThis
var test = {
  warnings: [], errors: [], chromePosts: [], webkitPosts: [], fetches: [], timers: [], listeners: [],
  nextRandom: 1000,
  runTimers() {
    const due = this.timers.splice(0)
    for (const timer of due) timer.fn()
    return due.map((timer) => timer.ms)
  },
  // A fetch answer: headers as a plain object, the body as text; `failRead` makes reading it fail.
  response(headers, body, failRead) {
    const read = (convert) => (failRead ? Promise.reject(new TypeError('body read failed')) : Promise.resolve(convert(body)))
    return {
      status: 200,
      headers: new Headers(headers),
      json: () => read(JSON.parse),
      text: () => read(String),
      arrayBuffer: () => read((text) => new Uint8Array(Array.from(text, (c) => c.charCodeAt(0))).buffer),
    }
  },
  // Dispatches a mouse event whose composed path is `path` (innermost first).
  mouse(type, path, button, detail) {
    const event = {
      type, button, detail, prevented: false, stopped: false,
      composedPath: () => path.slice(),
      preventDefault() { this.prevented = true },
      stopImmediatePropagation() { this.stopped = true },
    }
    for (const listener of this.listeners) if (listener.type === type) listener.fn(event)
    return event
  },
  fetchedCommands() {
    return this.fetches.map((call) => decodeURIComponent(call.url.replace(/^.*\//, '')))
  },
}
globalThis.console = {
  warn: (...parts) => test.warnings.push(parts.map(String).join(' ')),
  error: (...parts) => test.errors.push(parts.map(String).join(' ')),
  log() {},
}
globalThis.crypto = {
  getRandomValues(array) {
    for (let i = 0; i < array.length; i++) array[i] = test.nextRandom++
    return array
  },
}
globalThis.setTimeout = (fn, ms) => test.timers.push({ fn, ms })
globalThis.Headers = class {
  constructor(init) {
    this.map = new Map()
    for (const [name, value] of Object.entries(init || {})) this.set(name, value)
  }
  set(name, value) { this.map.set(name.toLowerCase(), String(value)) }
  get(name) { const value = this.map.get(name.toLowerCase()); return value === undefined ? null : value }
}
globalThis.fetch = (url, init) => new Promise((resolve, reject) => test.fetches.push({ url, init, resolve, reject }))
window.chrome = { webview: { postMessage: (message) => test.chromePosts.push(message) } }
// The unix flavour's channel: the frame-bound function of the GTK backend's web-process extension.
window.__ORVIK_FRAME_POST__ = (message) => test.webkitPosts.push(message)
globalThis.HTMLElement = class {
  constructor(tagName, attributes) {
    this.tagName = tagName
    this.attributes = attributes || {}
  }
  getAttribute(name) { return name in this.attributes ? this.attributes[name] : null }
}
globalThis.document = {
  addEventListener: (type, fn, capture) => test.listeners.push({ type, fn, capture: Boolean(capture) }),
}
)js";

class Page : public test_support::ScriptPage {
 public:
  // Holds only the fake environment; tests that need just one piece of the page scripts load it
  // themselves.
  Page() : ScriptPage(fake_environment) {}

  // Loads the whole list of a web view, as the engine would at document start.
  static void load_webview(Page& page, const web::Flavour& flavour, bool https = false, bool freeze = false) {
    // The web view label "inner" differs from the window label "main" so that the metadata test
    // can tell the two apart.
    WebviewScriptInputs inputs;
    inputs.flavour = &flavour;
    inputs.invocation_script = fill_invocation_script(flavour, invoke_key);
    inputs.window_label = "main";
    inputs.webview_label = "inner";
    inputs.use_https_scheme = https;
    inputs.freeze_prototype = freeze;
    inputs.family_scripts = {services::path::page_script(flavour), services::event::page_script(),
                           services::window::page_script(flavour)};
    // The scripts run in list order in one global context, so later pieces see what earlier ones
    // defined.
    for (const auto& script : webview_initialization_scripts(inputs)) page.run(script.source);
  }
};

// By default a loaded page uses the windows flavour, the http scheme and no prototype freeze.
class LoadedPage : public Page {
 public:
  explicit LoadedPage(const web::Flavour& flavour = web::windows_flavour(), bool https = false,
                      bool freeze = false) {
    load_webview(*this, flavour, https, freeze);
  }
};

// --- page globals ---------------------------------------------------------------------------

TEST(PageScripts, EveryShellMemberIsAReadOnlyHiddenDataProperty) {
  LoadedPage page;
  // Each entry is "owner|name", where owner is a script expression evaluated in the page and name
  // is the property looked up on it.
  const std::vector<std::string> members = {
      "window|ipc",
      "window|isOrvik",
      "window|__ORVIK_INTERNALS__",
      "window|__ORVIK_EVENT_PLUGIN_INTERNALS__",
      "window|__internal_unstable_listeners_function_id__",
      "window.__ORVIK_INTERNALS__|plugins",
      "window.__ORVIK_INTERNALS__|postMessage",
      "window.__ORVIK_INTERNALS__|metadata",
      "window.__ORVIK_INTERNALS__|__ORVIK_PATTERN__",
      "window.__ORVIK_INTERNALS__|ipc",
      "window.__ORVIK_INTERNALS__|convertFileSrc",
      "window.__ORVIK_INTERNALS__|transformCallback",
      "window.__ORVIK_INTERNALS__|unregisterCallback",
      "window.__ORVIK_INTERNALS__|runCallback",
      "window.__ORVIK_INTERNALS__|callbacks",
      "window.__ORVIK_INTERNALS__|invoke",
      "window.__ORVIK_INTERNALS__.plugins|path",
  };
  for (const auto& member : members) {
    const auto bar = member.find('|');
    const std::string owner = member.substr(0, bar);
    const std::string name = member.substr(bar + 1);
    // The array reads: a data property (value present, no getter), not writable, not enumerable,
    // not configurable. The expected text is therefore [true,false,false,false,false].
    const std::string descriptor =
        page.run("(function () { const d = Object.getOwnPropertyDescriptor(" + owner + ", '" + name + "'); " +
                 "return JSON.stringify(['value' in d, 'get' in d, d.writable, d.enumerable, d.configurable]) })()");
    EXPECT_EQ(descriptor, "[true,false,false,false,false]")
        << member;
  }
  // Nothing of the shell shows up when page script lists the objects.
  EXPECT_EQ(page.run("JSON.stringify([Object.keys(window.__ORVIK_INTERNALS__), Object.keys(window.__ORVIK_INTERNALS__.plugins)])"),
            "[[],[]]");
  // ipc is also frozen, so the functions it holds cannot be swapped out.
  EXPECT_EQ(page.run("Object.isFrozen(window.ipc)"), "true");
  EXPECT_EQ(page.run("window.isOrvik"), "true");
}

TEST(PageScripts, AssigningOrRedefiningAMemberChangesNothing) {
  LoadedPage page;
  const std::vector<std::string> targets = {"window.__ORVIK_INTERNALS__.invoke", "window.ipc",
                                            "window.__ORVIK_INTERNALS__.runCallback", "window.isOrvik"};
  for (const auto& target : targets) {
    // The current value is kept in a page global so that identity can be checked after both the
    // assignment and the redefinition attempt.
    page.run("var before = " + target);
    // Strict-mode page code gets a type error...
    EXPECT_EQ(page.run("(function () { 'use strict'; try { " + target +
                       " = function () {}; return 'assigned' } catch (e) { return e.constructor.name } })()"),
              "TypeError")
        << target;
    // ...sloppy code is ignored silently, and redefining throws.
    page.run(target + " = 42");
    // Splitting at the last dot gives the owning object and the property name that defineProperty
    // needs, for example "window.__ORVIK_INTERNALS__" and "invoke".
    const auto dot = target.rfind('.');
    EXPECT_EQ(page.run("(function () { try { Object.defineProperty(" + target.substr(0, dot) + ", '" +
                       target.substr(dot + 1) + "', { value: 1 }); return 'redefined' } catch (e) { return e.constructor.name } })()"),
              "TypeError")
        << target;
    // The member is still the very same value as before, not merely an equal one.
    EXPECT_EQ(page.run(target + " === before"), "true") << target;
  }
}

TEST(PageScripts, PatternIsDeeplyFrozen) {
  LoadedPage page;
  EXPECT_EQ(page.run("JSON.stringify(window.__ORVIK_INTERNALS__.__ORVIK_PATTERN__)"), R"({"pattern":"brownfield"})");
  EXPECT_EQ(page.run("Object.isFrozen(window.__ORVIK_INTERNALS__.__ORVIK_PATTERN__)"), "true");

  // The same piece with a nested value: every level is frozen.
  Page bare;
  // Loading only the bootstrap and pattern pieces lets the test supply a pattern nested four
  // levels deep, in place of the flat one a web view gets.
  bare.run(std::string(bootstrap_source));
  // ScriptTemplate fills the "pattern" marker with the parsed JSON value.
  bare.run(ScriptTemplate(std::string(pattern_source))
               .value("pattern", boost::json::parse(R"({"pattern":"brownfield","a":{"b":{"c":[1,{"d":2}]}}})"))
               .text());
  EXPECT_EQ(bare.run("(function () { const p = window.__ORVIK_INTERNALS__.__ORVIK_PATTERN__; "
                     "return [p, p.a, p.a.b, p.a.b.c, p.a.b.c[1]].every(Object.isFrozen) })()"),
            "true");
}

TEST(PageScripts, MetadataAndPathValuesArriveIntact) {
  LoadedPage windows(web::windows_flavour());
  EXPECT_EQ(windows.run("JSON.stringify(window.__ORVIK_INTERNALS__.metadata)"),
            R"({"currentWindow":{"label":"main"},"currentWebview":{"label":"inner"}})");
  // The C++ text '\\\\' is the script literal '\\', one backslash. The length of 1 below confirms
  // that no extra escaping survived the embedding.
  EXPECT_EQ(windows.run("window.__ORVIK_INTERNALS__.plugins.path.sep === '\\\\'"), "true");
  EXPECT_EQ(windows.run("window.__ORVIK_INTERNALS__.plugins.path.sep.length"), "1");
  EXPECT_EQ(windows.run("window.__ORVIK_INTERNALS__.plugins.path.delimiter"), ";");

  LoadedPage unix(web::unix_flavour());
  EXPECT_EQ(unix.run("window.__ORVIK_INTERNALS__.plugins.path.sep"), "/");
  EXPECT_EQ(unix.run("window.__ORVIK_INTERNALS__.plugins.path.delimiter"), ":");
}

TEST(PageScripts, MessageShimPostsToTheFlavoursChannel) {
  LoadedPage windows(web::windows_flavour());
  windows.run("window.ipc.postMessage('hello')");
  // Each flavour posts only to its own channel; the other channel's record stays empty.
  EXPECT_EQ(windows.run("JSON.stringify([test.chromePosts, test.webkitPosts])"), R"([["hello"],[]])");

  LoadedPage unix(web::unix_flavour());
  unix.run("window.ipc.postMessage('hello')");
  EXPECT_EQ(unix.run("JSON.stringify([test.chromePosts, test.webkitPosts])"), R"([[],["hello"]])");
}

TEST(PageScripts, FreezePrototypeOptionFreezesObjectPrototype) {
  EXPECT_EQ(LoadedPage(web::windows_flavour(), false, false).run("Object.isFrozen(Object.prototype)"), "false");
  LoadedPage frozen(web::windows_flavour(), false, true);
  EXPECT_EQ(frozen.run("Object.isFrozen(Object.prototype)"), "true");
  // Even with the prototype frozen, invoke still works: the single fetch shows the scheme road
  // sent the call.
  frozen.run("window.__ORVIK_INTERNALS__.invoke('plugin:app|version')");
  EXPECT_EQ(frozen.run("test.fetches.length"), "1");
}

// --- callbacks ------------------------------------------------------------------------------

TEST(PageScripts, CallbacksRegisterRunAndRemoveThemselves) {
  LoadedPage page;
  // The draws start above 2147483647, the largest signed 32-bit value, so ids read as signed
  // numbers would come out negative. kept is a lasting callback, once is one-shot, and empty is
  // one-shot with no function.
  page.run(R"(
    var internals = window.__ORVIK_INTERNALS__
    var seen = []
    test.nextRandom = 4000000000
    var kept = internals.transformCallback((data) => { seen.push('kept ' + data); return 'result' })
    var once = internals.transformCallback((data) => seen.push('once ' + data), true)
    var empty = internals.transformCallback(undefined, true)
  )");
  // Identifiers come from the cryptographic source as unsigned 32-bit numbers.
  EXPECT_EQ(page.run("JSON.stringify([kept, once, empty, Array.from(internals.callbacks.keys())])"),
            "[4000000000,4000000001,4000000002,[4000000000,4000000001,4000000002]]");

  // kept runs twice because it is not one-shot, once runs and removes itself, and empty runs
  // without calling anything or warning.
  page.run("internals.runCallback(kept, 1); internals.runCallback(kept, 2); internals.runCallback(once, 3)");
  page.run("internals.runCallback(empty, 4)");
  EXPECT_EQ(page.run("JSON.stringify(seen)"), R"(["kept 1","kept 2","once 3"])");
  EXPECT_EQ(page.run("test.warnings.length"), "0");

  // A second delivery to a one-shot identifier only warns.
  page.run("internals.runCallback(once, 5)");
  EXPECT_EQ(page.run("test.warnings.join('|')"),
            "[ORVIK] Couldn't find callback id 4000000001. This can happen when the page is reloaded while the native "
            "side is still running an asynchronous operation.");

  // After kept is unregistered the map is empty, because once and empty already removed themselves
  // when they ran.
  page.run("internals.unregisterCallback(kept)");
  EXPECT_EQ(page.run("internals.callbacks.size"), "0");
  EXPECT_EQ(page.run("JSON.stringify(seen)"), R"(["kept 1","kept 2","once 3"])");
}

// Two calls in flight never share an identifier: a draw that is taken is drawn again.
TEST(PageScripts, ACallbackIdentifierInUseIsDrawnAgain) {
  LoadedPage page;
  // The draws run 7, 7, 7, 8. first takes 7; second draws 7 twice, both taken while first is in
  // flight, and then gets 8. That uses all four draws, leaving draws.length at 0.
  page.run(R"(
    var internals = window.__ORVIK_INTERNALS__
    var draws = [7, 7, 7, 8]
    crypto.getRandomValues = (array) => { array.set(draws.splice(0, array.length)); return array }
    var seen = []
    var first = internals.transformCallback((data) => seen.push('first ' + data), true)
    var second = internals.transformCallback((data) => seen.push('second ' + data), true)
    internals.runCallback(first, 1)
    internals.runCallback(second, 2)
  )");
  EXPECT_EQ(page.run("JSON.stringify([first, second, draws.length])"), "[7,8,0]");
  EXPECT_EQ(page.run("JSON.stringify(seen)"), R"(["first 1","second 2"])");
}

// --- invoke and the two roads -----------------------------------------------------------------

TEST(PageScripts, InvokeSendsByTheSchemeRoadAndSettlesFromTheResponse) {
  LoadedPage page;
  page.run(R"(
    var internals = window.__ORVIK_INTERNALS__
    var outcome = []
    internals.invoke('plugin:window|title').then((v) => outcome.push(['resolved', v]), (e) => outcome.push(['rejected', e]))
    var first = test.fetches[0]
  )");
  // The command is percent-encoded as a single path segment: ':' becomes %3A and '|' becomes %7C.
  EXPECT_EQ(page.run("first.url"), "http://ipc.localhost/plugin%3Awindow%7Ctitle");
  EXPECT_EQ(page.run("first.init.method"), "POST");
  // No payload: an empty JSON object.
  EXPECT_EQ(page.run("first.init.body"), "{}");
  EXPECT_EQ(page.run("first.init.headers.get('Content-Type')"), "application/json");
  EXPECT_EQ(page.run("first.init.headers.get('Orvik-Invoke-Key')"), invoke_key);
  // The callback id is drawn before the error id, so they are 1000 and 1001. Both stay registered
  // while the call is in flight, which is why the map holds 2.
  EXPECT_EQ(page.run("JSON.stringify([first.init.headers.get('Orvik-Callback'), first.init.headers.get('Orvik-Error')])"),
            R"(["1000","1001"])");
  EXPECT_EQ(page.run("internals.callbacks.size"), "2");

  // An "ok" response with a JSON content type resolves with the parsed body.
  page.run(R"(first.resolve(test.response({ 'Orvik-Response': 'ok', 'Content-Type': 'application/json' }, '{"title":"T"}')))");
  EXPECT_EQ(page.run("JSON.stringify(outcome)"), R"([["resolved",{"title":"T"}]])");
  // Both callbacks are gone: the success one by itself, the failure one unregistered by it.
  EXPECT_EQ(page.run("internals.callbacks.size"), "0");

  // An error answer, whatever its status, rejects with the body; no road switch.
  page.run(R"(
    internals.invoke('plugin:window|nope', { a: 1 }).then((v) => outcome.push(['resolved', v]), (e) => outcome.push(['rejected', e]))
    var second = test.fetches[1]
    second.resolve(Object.assign(test.response({ 'Content-Type': 'text/plain' }, 'failed to acquire webview reference'), { status: 500 }))
  )");
  // The payload { a: 1 } is sent as its JSON text.
  EXPECT_EQ(page.run("second.init.body"), R"({"a":1})");
  EXPECT_EQ(page.run("JSON.stringify(outcome[1])"), R"(["rejected","failed to acquire webview reference"])");
  EXPECT_EQ(page.run("internals.callbacks.size"), "0");
  // Neither a warning nor a post follows, so an error answer does not count as a failure of the
  // scheme road.
  EXPECT_EQ(page.run("test.warnings.length + test.chromePosts.length"), "0");

  // Without a known content type the body is read as bytes.
  page.run(R"(
    internals.invoke('plugin:image|rgba').then((v) => outcome.push(['bytes', Array.from(new Uint8Array(v))]))
    test.fetches[2].resolve(test.response({ 'Orvik-Response': 'ok' }, 'AB'))
  )");
  // The body 'AB' arrives as the bytes 65 and 66.
  EXPECT_EQ(page.run("JSON.stringify(outcome[2])"), R"(["bytes",[65,66]])");
}

TEST(PageScripts, SchemeRoadHeadersKeepCallerHeadersButNotOverTheirOwn) {
  // The caller's lower-case content-type and orvik-callback lose to the bridge's own headers,
  // matched regardless of case. A Uint8Array payload makes the content type
  // application/octet-stream, and the callback id is still the first draw, 1000.
  LoadedPage page;
  page.run(R"(
    window.__ORVIK_INTERNALS__.invoke('plugin:x|y', new Uint8Array([1, 2]),
      { headers: { 'X-Extra': 'kept', 'content-type': 'text/html', 'orvik-callback': '7' } })
    var init = test.fetches[0].init
  )");
  EXPECT_EQ(page.run("init.headers.get('X-Extra')"), "kept");
  EXPECT_EQ(page.run("init.headers.get('Content-Type')"), "application/octet-stream");
  EXPECT_EQ(page.run("init.headers.get('Orvik-Callback')"), "1000");
  // Raw bytes go unencoded as the body.
  EXPECT_EQ(page.run("init.body instanceof Uint8Array && init.body.join()"), "1,2");
}

TEST(PageScripts, BridgeAddressFollowsFlavourAndScheme) {
  // With https on the windows flavour, both addresses use https with hosts ipc.localhost and
  // asset.localhost. convertFileSrc encodes the whole path as one component, so 'C:\a b\c.png'
  // becomes C%3A%5Ca%20b%5Cc.png.
  LoadedPage https(web::windows_flavour(), true);
  https.run("window.__ORVIK_INTERNALS__.invoke('plugin:window|title')");
  EXPECT_EQ(https.run("test.fetches[0].url"), "https://ipc.localhost/plugin%3Awindow%7Ctitle");
  EXPECT_EQ(https.run("window.__ORVIK_INTERNALS__.convertFileSrc('C:\\\\a b\\\\c.png')"),
            "https://asset.localhost/C%3A%5Ca%20b%5Cc.png");

  // On the unix flavour the protocol itself is the scheme and localhost is the host, whatever the
  // https setting. A protocol passed to convertFileSrc, here 'media', replaces the default one.
  LoadedPage unix(web::unix_flavour(), true);
  unix.run("window.__ORVIK_INTERNALS__.invoke('plugin:window|title')");
  EXPECT_EQ(unix.run("test.fetches[0].url"), "ipc://localhost/plugin%3Awindow%7Ctitle");
  EXPECT_EQ(unix.run("window.__ORVIK_INTERNALS__.convertFileSrc('/home/a b.png', 'media')"),
            "media://localhost/%2Fhome%2Fa%20b.png");
}

TEST(PageScripts, FailedSchemeRoadSwitchesToPostingForGood) {
  // The scheme road can fail in two ways: the fetch rejects, or an ok response fails while its
  // body is read. Both must lead to the same single warning and repost.
  for (const bool fail_on_body : {false, true}) {
    LoadedPage page;
    page.run(R"(
      var internals = window.__ORVIK_INTERNALS__
      var outcome = []
      internals.invoke('plugin:window|title', { n: new Map([['k', 1]]) }, { headers: { 'X-A': 'b' } })
        .then((v) => outcome.push(v))
    )");
    if (fail_on_body) {
      page.run("test.fetches[0].resolve(test.response({ 'Orvik-Response': 'ok', 'Content-Type': 'application/json' }, '1', true))");
    } else {
      page.run("test.fetches[0].reject(new TypeError('Load failed'))");
    }
    EXPECT_EQ(page.run("test.warnings.length"), "1") << fail_on_body;
    EXPECT_THAT(page.run("test.warnings[0]"),
                HasSubstr("IPC custom protocol failed, Orvik will now use the postMessage interface instead"));
    // The same call is sent again through the message channel, marked as blocked.
    EXPECT_EQ(page.run("test.chromePosts.length"), "1");
    // The posted message reuses the call's ids 1000 and 1001, so the reply reaches the callbacks
    // the call registered. The Map payload becomes a plain object, and customProtocolIpcBlocked is
    // added next to the caller's headers.
    EXPECT_EQ(page.run("test.chromePosts[0]"),
              R"({"cmd":"plugin:window|title","callback":1000,"error":1001,)"
              R"("options":{"headers":{"X-A":"b"},"customProtocolIpcBlocked":true},"payload":{"n":{"k":1}},)"
              R"("__ORVIK_INVOKE_KEY__":")" + std::string(invoke_key) + R"("})");

    // The reply comes back as a callback script.
    page.run("internals.runCallback(1000, 'T')");
    EXPECT_EQ(page.run("JSON.stringify(outcome)"), R"(["T"])");

    // Later calls post at once, without another fetch or warning; no payload posts {}.
    page.run("internals.invoke('plugin:window|scale_factor')");
    // The fetch count stays at 1: the switch holds for every later call on this page.
    EXPECT_EQ(page.run("test.fetches.length"), "1");
    EXPECT_EQ(page.run("test.warnings.length"), "1");
    EXPECT_EQ(page.run("JSON.parse(test.chromePosts[1]).cmd + ' ' + JSON.stringify(JSON.parse(test.chromePosts[1]).payload)"),
              "plugin:window|scale_factor {}");
    EXPECT_EQ(page.run("JSON.parse(test.chromePosts[1]).options.customProtocolIpcBlocked"), "true");
  }
}

TEST(PageScripts, PostingRoadUsesTheUnixChannelToo) {
  LoadedPage page(web::unix_flavour());
  // On the unix flavour the fallback posts through the frame function, and the invoke key is still
  // included in the message.
  page.run("window.__ORVIK_INTERNALS__.invoke('plugin:a|b'); test.fetches[0].reject(new TypeError('blocked'))");
  EXPECT_EQ(page.run("test.webkitPosts.length + ':' + test.chromePosts.length"), "1:0");
  EXPECT_EQ(page.run("JSON.parse(test.webkitPosts[0]).__ORVIK_INVOKE_KEY__"), invoke_key);
}

TEST(PageScripts, InvokeWaitsForIpcAndPollsEveryFiftyMilliseconds) {
  // The core piece alone: the internals have no ipc member yet.
  Page page;
  // Bootstrap plus core without the message shim, so internals has no ipc member and invoke must
  // wait for it.
  page.run(std::string(bootstrap_source));
  page.run(ScriptTemplate(std::string(core_source))
               .value("os_name", boost::json::string("windows"))
               .value("protocol_scheme", boost::json::string("http"))
               .text());
  page.run(R"(
    var internals = window.__ORVIK_INTERNALS__
    var sent = []
    internals.invoke('first', { n: 1 })
    internals.invoke('second')
  )");
  // One poll for the queue, not one per call.
  EXPECT_EQ(page.run("JSON.stringify(test.runTimers())"), "[50]");
  EXPECT_EQ(page.run("JSON.stringify(test.timers.map((t) => t.ms))"), "[50]");
  // ipc is defined here as a data property, as the shell pieces do.
  page.run("Object.defineProperty(internals, 'ipc', { value: (message) => sent.push(message) })");
  // The next poll finds ipc, sends both waiting calls in call order and queues no further poll.
  EXPECT_EQ(page.run("JSON.stringify(test.runTimers())"), "[50]");
  EXPECT_EQ(page.run("test.timers.length"), "0");
  // The ids 1000 to 1003 follow call order, callback before error for each call. The missing
  // payload of 'second' is sent as {}.
  EXPECT_EQ(page.run("JSON.stringify(sent.map((m) => [m.cmd, m.payload, m.callback, m.error]))"),
            R"([["first",{"n":1},1000,1001],["second",{},1002,1003]])");
  // With ipc present a call goes out at once.
  page.run("internals.invoke('third')");
  EXPECT_EQ(page.run("sent.length + ':' + test.timers.length"), "3:0");
}

// --- the message-serialising function ---------------------------------------------------------

TEST(PageScripts, MessageSerialisingFunctionCases) {
  Page page;
  // Only the serialising function is loaded, with nothing else of the page scripts around it.
  page.run("var processIpcMessage = " + std::string(process_ipc_message_function()));
  page.run(R"(
    function describe(value) {
      const { contentType, data } = processIpcMessage(value)
      return contentType + ' ' + (data === value ? 'same' : typeof data === 'string' ? data : typeof data)
    }
    class Point { constructor() { this.x = 1 } __ORVIK_TO_IPC_KEY__() { return { px: this.x } } }
  )");
  // Binary values and plain arrays pass through unchanged as octet-stream. Anything else becomes
  // JSON text, in which Maps turn into objects, typed arrays and ArrayBuffers into number arrays,
  // and a __ORVIK_TO_IPC_KEY__ method, whether own or inherited, supplies the value.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"new ArrayBuffer(2)", "application/octet-stream same"},
      {"new Uint8Array([1])", "application/octet-stream same"},
      {"new DataView(new ArrayBuffer(1))", "application/octet-stream same"},
      {"[1, 2]", "application/octet-stream same"},
      {"{ m: new Map([['a', 1], ['b', [2]]]) }", R"(application/json {"m":{"a":1,"b":[2]}})"},
      {"{ u: new Uint8Array([1, 255]) }", R"(application/json {"u":[1,255]})"},
      {"{ b: new Uint8Array([3, 4]).buffer }", R"(application/json {"b":[3,4]})"},
      {"{ p: new Point(), q: { __ORVIK_TO_IPC_KEY__: () => 'mine' } }", R"(application/json {"p":{"px":1},"q":"mine"})"},
      {"{ s: 'text', n: null, list: [1, 'a'] }", R"(application/json {"s":"text","n":null,"list":[1,"a"]})"},
      {"'text'", R"(application/json "text")"},
      {"5", "application/json 5"},
      {"null", "application/json null"},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(page.run("describe(" + value + ")"), expected) << value;
  }
}

// --- events -------------------------------------------------------------------------------------

TEST(PageScripts, EventDeliveryRunsTheRegisteredHandlersInOrder) {
  LoadedPage page;
  // The registry maps event name, then handler key, to an entry holding handlerId. Delivery takes
  // the event and a list of keys, visits them in list order (5 before 3), and skips keys with no
  // entry, such as 9. An event name absent from the registry delivers nothing.
  page.run(R"(
    var internals = window.__ORVIK_INTERNALS__
    var deliver = window.__internal_unstable_listeners_function_id__
    var seen = []
    // Nothing registered yet: delivery does nothing.
    deliver({ event: 'e', payload: 0 }, [1])
    const registry = Object.create(null)
    registry.e = Object.create(null)
    const handler = (name) => internals.transformCallback((event) => seen.push([name, event.event, event.payload, event.id, event]))
    registry.e[3] = { target: { kind: 'Any' }, handlerId: handler('three') }
    registry.e[5] = { target: { kind: 'Any' }, handlerId: handler('five') }
    window.__internal_unstable_listeners_object_id__ = registry
    deliver({ event: 'e', payload: { a: 1 } }, [5, 9, 3])
    deliver({ event: 'other', payload: null }, [3])
  )");
  // Each recorded id is copied when its handler runs, because the single event object gets its id
  // replaced for every key it is delivered to.
  EXPECT_EQ(page.run("JSON.stringify(seen.map((s) => s.slice(0, 4)))"), R"([["five","e",{"a":1},5],["three","e",{"a":1},3]])");
  // One event object serves every identifier of a delivery.
  EXPECT_EQ(page.run("seen[0][4] === seen[1][4]"), "true");
  EXPECT_EQ(page.run("test.warnings.length"), "0");

  // Unregistering releases the page callback but leaves the registry entry in place.
  page.run(R"(
    const plugin = window.__ORVIK_EVENT_PLUGIN_INTERNALS__
    plugin.unregisterListener('e', 3)
    plugin.unregisterListener('missing', 3)
    plugin.unregisterListener('e', 77)
    deliver({ event: 'e', payload: 2 }, [3, 5])
  )");
  // Key 3 still has its entry, but its handler, the first drawn id 1000, is gone. Delivering to 3
  // therefore only warns, while 5 still runs.
  EXPECT_EQ(page.run("'3' in window.__internal_unstable_listeners_object_id__.e"), "true");
  EXPECT_EQ(page.run("JSON.stringify(seen.slice(2).map((s) => s.slice(0, 4)))"), R"([["five","e",2,5]])");
  EXPECT_THAT(page.run("test.warnings.join('|')"), HasSubstr("[ORVIK] Couldn't find callback id 1000."));

  // Without any registry unregisterListener does nothing.
  LoadedPage fresh;
  fresh.run("window.__ORVIK_EVENT_PLUGIN_INTERNALS__.unregisterListener('e', 1)");
  EXPECT_EQ(fresh.run("test.warnings.length"), "0");
}

// --- drag regions ---------------------------------------------------------------------------------

struct DragCase {
  std::string name;
  std::string path;  // script expression: the composed path, innermost first
  // As in a DOM mouse event, 0 is the main button and detail is the click count.
  int button;
  int detail;
  std::string command;  // "" when nothing may happen
};

TEST(PageScripts, DragRegionsStartDraggingOrToggleMaximize) {
  LoadedPage page;
  // The page script registers exactly one document listener, for mousedown in the bubbling phase.
  EXPECT_EQ(page.run("JSON.stringify(test.listeners.map((l) => [l.type, l.capture]))"), R"([["mousedown",false]])");
  page.run(R"(
    const el = (tag, attributes) => new HTMLElement(tag, attributes)
    const drag = (value) => ({ 'data-orvik-drag-region': value })
    var bare = el('DIV', drag(''))
    var markedTrue = el('DIV', drag('true'))
    var deep = el('HEADER', drag('deep'))
    var plain = el('DIV')
    var button = el('BUTTON')
    var span = el('SPAN')
    var tail = [{ nodeType: 9 }, window]
  )");
  // Only the main button acts: one click starts dragging, two toggle maximize, more do nothing. A
  // bare or 'true' region acts only when it is the innermost element, while 'deep' also covers
  // descendants. A clickable element between the target and the region blocks the drag: a button,
  // a non-negative tabindex, contenteditable other than 'false', role switch, or summary. 'false'
  // stops the search, unknown values let it continue outward, and non-elements are skipped.
  const std::vector<DragCase> cases = {
      {"bare attribute, own background", "[bare, ...tail]", 0, 1, "start_dragging"},
      {"'true', own background", "[markedTrue, ...tail]", 0, 1, "start_dragging"},
      {"double click", "[bare, ...tail]", 0, 2, "internal_toggle_maximize"},
      {"triple click", "[bare, ...tail]", 0, 3, ""},
      {"secondary button", "[bare, ...tail]", 2, 1, ""},
      {"child of a bare region", "[span, bare, ...tail]", 0, 1, ""},
      {"button inside a bare region", "[button, bare, ...tail]", 0, 1, ""},
      {"anywhere inside deep", "[span, plain, deep, ...tail]", 0, 1, "start_dragging"},
      {"button inside deep", "[span, button, deep, ...tail]", 0, 1, ""},
      {"button that is itself a region", "[el('BUTTON', drag('')), plain, ...tail]", 0, 1, "start_dragging"},
      {"false inside deep", "[span, el('DIV', drag('false')), deep, ...tail]", 0, 1, ""},
      {"unknown value passes on", "[el('DIV', drag('maybe')), deep, ...tail]", 0, 1, "start_dragging"},
      {"non-elements are skipped", "[{ nodeType: 3 }, deep, ...tail]", 0, 1, "start_dragging"},
      {"no region at all", "[span, plain, ...tail]", 0, 1, ""},
      {"tabindex -1 is not clickable", "[el('DIV', { tabindex: '-1' }), deep, ...tail]", 0, 2, "internal_toggle_maximize"},
      {"tabindex 0 is clickable", "[el('DIV', { tabindex: '0' }), deep, ...tail]", 0, 1, ""},
      {"contenteditable", "[el('DIV', { contenteditable: '' }), deep, ...tail]", 0, 1, ""},
      {"contenteditable false", "[el('DIV', { contenteditable: 'false' }), deep, ...tail]", 0, 1, "start_dragging"},
      {"role switch", "[el('DIV', { role: 'switch' }), deep, ...tail]", 0, 1, ""},
      {"other role", "[el('DIV', { role: 'banner' }), deep, ...tail]", 0, 1, "start_dragging"},
      {"summary", "[el('SUMMARY'), deep, ...tail]", 0, 1, ""},
  };
  for (const auto& drag : cases) {
    // Only the fetch record is reset between cases; the page and its listener stay shared.
    page.run("test.fetches.length = 0");
    page.run("var event = test.mouse('mousedown', " + drag.path + ", " + std::to_string(drag.button) + ", " +
             std::to_string(drag.detail) + ")");
    // When a command is expected, the listener both prevents the default and stops propagation;
    // otherwise it does neither.
    const std::string acted = drag.command.empty() ? "false" : "true";
    EXPECT_EQ(page.run("event.prevented + ' ' + event.stopped"), acted + " " + acted) << drag.name;
    EXPECT_EQ(page.run("JSON.stringify(test.fetchedCommands())"),
              drag.command.empty() ? "[]" : "[\"plugin:window|" + drag.command + "\"]")
        << drag.name;
    if (!drag.command.empty()) {
      // Window commands from drag regions are sent without a payload, so the body is {}.
      EXPECT_EQ(page.run("test.fetches[0].init.body"), "{}") << drag.name;
    }
  }
}

TEST(PageScripts, MacDragRegionsToggleMaximizeOnRelease) {
  // A flavour built here with the name "macos": unix kind, '/' and ':' as separator and delimiter,
  // and its own post expression. On a double-click mousedown the default is prevented but nothing
  // is sent. The toggle goes out on the mouseup with detail 2, and the mouseup with detail 1 sends
  // nothing, so exactly one command appears.
  const web::Flavour mac{web::Flavour::Kind::unix, "macos", "/", ":",
                              "window.webkit.messageHandlers.ipc.postMessage"};
  LoadedPage page(mac);
  page.run("var region = new HTMLElement('DIV', { 'data-orvik-drag-region': '' })");
  page.run("var down = test.mouse('mousedown', [region], 0, 2)");
  EXPECT_EQ(page.run("down.prevented + ' ' + test.fetches.length"), "true 0");
  page.run("test.mouse('mouseup', [region], 0, 2); test.mouse('mouseup', [region], 0, 1)");
  EXPECT_EQ(page.run("JSON.stringify(test.fetchedCommands())"), R"(["plugin:window|internal_toggle_maximize"])");
}

}  // namespace
}  // namespace orvik::content
