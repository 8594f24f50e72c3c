// The global page API's wrappers in JavaScriptCore: the command and the payload each sends (as the
// native side decodes it), what they make of the answers, the dpi conversions, close requests,
// page-only events, menu actions carried by channels, and the mocks.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "global_api_page.hpp"

namespace orvik::content {
namespace {

// Pairs a page snippet with the exact JSON text of the calls it must send; the match is plain
// string equality, so key order and number formatting in the expected text must match what the
// page writes.
struct Shape {
  std::string code;
  std::string calls;  // JSON [[cmd, payload], ...]
};

// Runs each snippet in its own fresh page, after the optional setup script, and compares the
// recorded calls with the expected JSON. Because no page is shared, counters start over for every
// case, which is why several cases can each expect channel 1 or handler 1.
void expect_shapes(const std::vector<Shape>& shapes, const std::string& setup = "") {
  for (const auto& shape : shapes) {
    // A new page per shape keeps one snippet's calls, channels and handler ids out of the next
    // snippet's expectations.
    test::GlobalApiPage page;
    // The setup runs in the same fresh page so that the snippet can use the names it defines; an
    // empty setup is skipped.
    if (!setup.empty()) page.run(setup);
    // Streaming the snippet makes a mismatch name the failing case.
    EXPECT_EQ(page.calls_of(shape.code), shape.calls) << shape.code;
  }
}

// Each window method sends its window's label, and dpi values travel tagged by kind, as in
// {"Logical":{...}}. setSizeConstraints fills unset bounds with null and tags a bare number as
// Logical: minWidth 400 becomes {"Logical":400}, while {Physical: 900} is kept. A window built
// with skip: true sends no create call, so only is_maximized is recorded. A parent window is sent
// as its label, and the new label is added to the options.
TEST(GlobalApiShapes, WindowMethodsAddressTheirLabelAndSendDpiValuesByKind) {
  expect_shapes({
      {"__ORVIK__.window.getCurrentWindow().title()", R"([["plugin:window|title",{"label":"main"}]])"},
      {"new __ORVIK__.window.Window('other', { skip: true }).isMaximized()",
       R"([["plugin:window|is_maximized",{"label":"other"}]])"},
      {"__ORVIK__.window.getCurrentWindow().setSize(new __ORVIK__.dpi.LogicalSize(800.5, 600))",
       R"([["plugin:window|set_size",{"label":"main","value":{"Logical":{"width":800.5,"height":600}}}]])"},
      {"__ORVIK__.window.getCurrentWindow().setPosition(new __ORVIK__.dpi.Position(new __ORVIK__.dpi.PhysicalPosition(-5, 7)))",
       R"([["plugin:window|set_position",{"label":"main","value":{"Physical":{"x":-5,"y":7}}}]])"},
      {"__ORVIK__.window.getCurrentWindow().setMinSize(null)",
       R"([["plugin:window|set_min_size",{"label":"main","value":null}]])"},
      {"__ORVIK__.window.getCurrentWindow().setSizeConstraints({ minWidth: 400, maxHeight: { Physical: 900 } })",
       R"([["plugin:window|set_size_constraints",{"label":"main","value":{"minWidth":{"Logical":400},)"
       R"("minHeight":null,"maxWidth":null,"maxHeight":{"Physical":900}}}]])"},
      {"__ORVIK__.window.getCurrentWindow().requestUserAttention(__ORVIK__.window.UserAttentionType.Critical)",
       R"([["plugin:window|request_user_attention",{"label":"main","value":{"type":"Critical"}}]])"},
      {"__ORVIK__.window.getCurrentWindow().requestUserAttention(null)",
       R"([["plugin:window|request_user_attention",{"label":"main","value":null}]])"},
      {"__ORVIK__.window.getCurrentWindow().setProgressBar({ status: __ORVIK__.window.ProgressBarStatus.Paused, progress: 5 })",
       R"([["plugin:window|set_progress_bar",{"label":"main","value":{"status":"paused","progress":5}}]])"},
      {"__ORVIK__.window.getCurrentWindow().setIcon(new __ORVIK__.image.Image(42))",
       R"([["plugin:window|set_icon",{"label":"main","value":42}]])"},
      {"__ORVIK__.window.getCurrentWindow().clearEffects()",
       R"([["plugin:window|set_effects",{"label":"main","value":null}]])"},
      {"__ORVIK__.window.monitorFromPoint(10.5, -3)", R"([["plugin:window|monitor_from_point",{"x":10.5,"y":-3}]])"},
      {"__ORVIK__.window.getAllWindows()", R"([["plugin:window|get_all_windows",{}]])"},
      {"new __ORVIK__.window.Window('second', { url: 'a.html', parent: __ORVIK__.window.getCurrentWindow() })",
       R"([["plugin:window|create",{"options":{"url":"a.html","parent":"main","label":"second"}}]])"},
  });
}

// The current window-with-web-view keeps the window's own close, which goes to
// plugin:window|close, but takes the web view's position, which goes to webview_position. Creating
// a web view sends the owning window's label beside the options. Listen calls carry the object's
// kind, so the same label "main" is addressed as Webview, WebviewWindow or Window depending on the
// object.
TEST(GlobalApiShapes, WebviewAndWebviewWindowMethodsTakeTheirCommands) {
  expect_shapes({
      {"__ORVIK__.webview.getCurrentWebview().size()", R"([["plugin:webview|webview_size",{"label":"main"}]])"},
      {"__ORVIK__.webview.getCurrentWebview().setZoom(1.5)",
       R"([["plugin:webview|set_webview_zoom",{"label":"main","value":1.5}]])"},
      {"__ORVIK__.webview.getCurrentWebview().reparent('other')",
       R"([["plugin:webview|reparent",{"label":"main","window":"other"}]])"},
      {"__ORVIK__.webview.getCurrentWebview().close()", R"([["plugin:webview|webview_close",{"label":"main"}]])"},
      // A window-with-web-view: its window's own methods stay, the web view's are added.
      {"__ORVIK__.webviewWindow.getCurrentWebviewWindow().close()", R"([["plugin:window|close",{"label":"main"}]])"},
      {"__ORVIK__.webviewWindow.getCurrentWebviewWindow().position()",
       R"([["plugin:webview|webview_position",{"label":"main"}]])"},
      {"new __ORVIK__.webview.Webview(__ORVIK__.window.getCurrentWindow(), 'side', { url: 'b.html' })",
       R"([["plugin:webview|create_webview",{"windowLabel":"main","options":{"url":"b.html","label":"side"}}]])"},
      {"new __ORVIK__.webviewWindow.WebviewWindow('third', { title: 'T' })",
       R"([["plugin:webview|create_webview_window",{"options":{"title":"T","label":"third"}}]])"},
      // Subscriptions name the object's kind and label.
      {"__ORVIK__.webview.getCurrentWebview().listen('x', () => {})",
       R"([["plugin:event|listen",{"event":"x","target":{"kind":"Webview","label":"main"},"handler":1}]])"},
      {"__ORVIK__.webviewWindow.getCurrentWebviewWindow().listen('x', () => {})",
       R"([["plugin:event|listen",{"event":"x","target":{"kind":"WebviewWindow","label":"main"},"handler":1}]])"},
      {"__ORVIK__.window.getCurrentWindow().once('x', () => {})",
       R"([["plugin:event|listen",{"event":"x","target":{"kind":"Window","label":"main"},"handler":1}]])"},
  });
}

// Existing menus and items are sent as [rid, kind] pairs, while inline option objects are sent as
// they are, with any action replaced by a channel reference. In Submenu.new the outer action gets
// channel 1 and the nested item's gets channel 2. popup without arguments sends null for both the
// window and the position, and a plain {x, y} is tagged Logical. A predefined item with no action
// sends a null handler.
TEST(GlobalApiShapes, MenusSendKindsReferencesAndOneChannelPerAction) {
  // Run before every snippet in its fresh page, so m always has rid 7 and s always has rid 8 in
  // the expected JSON.
  const std::string menu = "var m = new __ORVIK__.menu.Menu(7, 'm1'); var s = new __ORVIK__.menu.Submenu(8, 's1');";
  expect_shapes(
      {
          {"m.append([s, { text: 'Open', action: () => {} }, { item: 'Separator' }])",
           R"([["plugin:menu|append",{"rid":7,"kind":"Menu","items":[[8,"Submenu"],)"
           R"({"text":"Open","handler":"__CHANNEL__:1"},{"item":"Separator"}]}]])"},
          {"s.insert(m, 2)", R"([["plugin:menu|insert",{"rid":8,"kind":"Submenu","items":[[7,"Menu"]],"position":2}]])"},
          {"m.remove(s)", R"([["plugin:menu|remove",{"rid":7,"kind":"Menu","item":[8,"Submenu"]}]])"},
          {"m.popup({ x: 3, y: 4 }, 'main')",
           R"([["plugin:menu|popup",{"rid":7,"kind":"Menu","window":"main","at":{"Logical":{"x":3,"y":4}}}]])"},
          {"m.popup()", R"([["plugin:menu|popup",{"rid":7,"kind":"Menu","window":null,"at":null}]])"},
          {"m.setAsWindowMenu()", R"([["plugin:menu|set_as_window_menu",{"rid":7,"window":null}]])"},
          {"s.setText('Edit')", R"([["plugin:menu|set_text",{"rid":8,"kind":"Submenu","text":"Edit"}]])"},
          {"new __ORVIK__.menu.CheckMenuItem(9, 'c').setChecked(true)",
           R"([["plugin:menu|set_checked",{"rid":9,"checked":true}]])"},
          {"new __ORVIK__.menu.IconMenuItem(9, 'i').setIcon(__ORVIK__.menu.NativeIcon.Folder)",
           R"([["plugin:menu|set_icon",{"rid":9,"kind":"Icon","icon":"Folder"}]])"},
          {"__ORVIK__.menu.Submenu.new({ text: 'F', action: () => {}, items: [{ text: 'A', action: () => {} }] })",
           R"([["plugin:menu|new",{"kind":"Submenu","options":{"text":"F","items":[{"text":"A","handler":"__CHANNEL__:2"}]},)"
           R"("handler":"__CHANNEL__:1"}]])"},
          {"__ORVIK__.menu.PredefinedMenuItem.new({ item: { About: { name: 'X' } } })",
           R"([["plugin:menu|new",{"kind":"Predefined","options":{"item":{"About":{"name":"X"}}},"handler":null}]])"},
          {"__ORVIK__.menu.Menu.default()", R"([["plugin:menu|create_default",{}]])"},
      },
      menu);
}

// Byte arrays are sent as plain number lists, and an Image used as an icon is sent as its rid (4
// for the tray icon). Closing an image goes to the resources plugin, not to the image plugin. Path
// directories are sent as numbers. join keeps an empty segment, and resolve() with no arguments
// sends an empty list. exit() defaults the code to 0. TrayIcon.new sends a channel even without an
// action. A string target for emitTo is tagged AnyLabel.
TEST(GlobalApiShapes, ImagesPathsAppTrayAndCoreSendTheirFamiliesArguments) {
  expect_shapes({
      {"__ORVIK__.image.Image.new(new Uint8Array([1, 2, 255, 0]), 1, 1)",
       R"([["plugin:image|new",{"rgba":[1,2,255,0],"width":1,"height":1}]])"},
      {"new __ORVIK__.image.Image(5).size()", R"([["plugin:image|size",{"rid":5}]])"},
      {"new __ORVIK__.image.Image(5).close()", R"([["plugin:resources|close",{"rid":5}]])"},
      {"__ORVIK__.path.appLocalDataDir()", R"([["plugin:path|resolve_directory",{"directory":15}]])"},
      {"__ORVIK__.path.templateDir()", R"([["plugin:path|resolve_directory",{"directory":23}]])"},
      {"__ORVIK__.path.resolveResource('../x')",
       R"([["plugin:path|resolve_directory",{"directory":11,"path":"../x"}]])"},
      {"__ORVIK__.path.join('a', '', 'b')", R"([["plugin:path|join",{"paths":["a","","b"]}]])"},
      {"__ORVIK__.path.resolve()", R"([["plugin:path|resolve",{"paths":[]}]])"},
      {"__ORVIK__.path.basename('a/b.txt', '.txt')", R"([["plugin:path|basename",{"path":"a/b.txt","ext":".txt"}]])"},
      {"__ORVIK__.path.isAbsolute('/a')", R"([["plugin:path|is_absolute",{"path":"/a"}]])"},
      {"__ORVIK__.app.getOrvikVersion()", R"([["plugin:app|orvik_version",{}]])"},
      {"__ORVIK__.app.exit()", R"([["plugin:app|exit",{"code":0}]])"},
      {"__ORVIK__.app.setTheme()", R"([["plugin:app|set_app_theme",{"theme":null}]])"},
      {"__ORVIK__.app.show(); __ORVIK__.app.hide()", R"([["plugin:app|app_show",{}],["plugin:app|app_hide",{}]])"},
      {"new __ORVIK__.tray.TrayIcon(3, 't').setMenu(new __ORVIK__.menu.Menu(7, 'm'))",
       R"([["plugin:tray|set_menu",{"rid":3,"menu":[7,"Menu"]}]])"},
      {"__ORVIK__.tray.TrayIcon.new({ tooltip: 'hi', icon: new __ORVIK__.image.Image(4) })",
       R"([["plugin:tray|new",{"options":{"tooltip":"hi","icon":4},"handler":"__CHANNEL__:1"}]])"},
      {"__ORVIK__.core.addPluginListener('app', 'back-button', () => {})",
       R"([["plugin:app|register_listener",{"event":"back-button","handler":"__CHANNEL__:1"}]])"},
      {"__ORVIK__.core.invoke('plugin:x|y')", R"([["plugin:x|y",{}]])"},
      {"__ORVIK__.event.emitTo('main', 'e', 1)",
       R"([["plugin:event|emit_to",{"target":{"kind":"AnyLabel","label":"main"},"event":"e","payload":1}]])"},
  });
}

// test.answers gives canned replies per command; these cases check that raw replies are turned
// into page objects. Sizes become PhysicalSize, menu tuples become item classes, byte lists become
// a Uint8Array, and web view records become Webview or WebviewWindow objects.
TEST(GlobalApiAnswers, ReadsBecomeDpiValuesClassesAndBytes) {
  test::GlobalApiPage page;
  page.run(R"(
    test.answers['plugin:window|inner_size'] = { width: 1280, height: 840 }
    test.answers['plugin:window|current_monitor'] = { name: null, size: { width: 1920, height: 1080 },
      position: { x: -1920, y: 0 }, workArea: { position: { x: -1920, y: 0 }, size: { width: 1920, height: 1040 } }, scaleFactor: 1.25 }
    test.answers['plugin:menu|create_default'] = [11, 'menu-id']
    test.answers['plugin:menu|items'] = [[1, 'file', 'Submenu'], [2, 'sep', 'Predefined'], [3, 'c', 'Check'], [4, 'i', 'Icon'], [5, 'x', 'MenuItem']]
    test.answers['plugin:menu|remove_at'] = null
    test.answers['plugin:image|rgba'] = [1, 2, 3, 4]
    test.answers['plugin:webview|get_all_webviews'] = [{ windowLabel: 'main', label: 'main' }, { windowLabel: 'main', label: 'side' }]
  )");
  // The 1280x840 reply arrives as physical pixels; toLogical(2) halves each side, giving 640x420.
  EXPECT_EQ(page.outcome_of("__ORVIK__.window.getCurrentWindow().innerSize().then((s) => [s instanceof __ORVIK__.dpi.PhysicalSize, s.toLogical(2)])"),
            R"(["ok",[true,{"Logical":{"width":640,"height":420}}]])");
  // Nested monitor values are converted too: the work area's size is a PhysicalSize, while the
  // null name and the negative x of -1920 pass through unchanged.
  EXPECT_EQ(page.outcome_of("__ORVIK__.window.currentMonitor().then((m) => [m.name, m.position.x, m.workArea.size instanceof __ORVIK__.dpi.PhysicalSize, m.scaleFactor])"),
            R"(["ok",[null,-1920,true,1.25]])");
  // The [rid, id] reply of create_default becomes a Menu whose items() tuples [rid, id, kind] pick
  // the class by kind: "Predefined" gives PredefinedMenuItem, "Check" gives CheckMenuItem, "Icon"
  // gives IconMenuItem, and "MenuItem" gives MenuItem.
  EXPECT_EQ(page.outcome_of("__ORVIK__.menu.Menu.default().then((m) => m.items()).then((all) => all.map((i) => [i.constructor.name, i.rid, i.id, i.kind]))"),
            R"(["ok",[["Submenu",1,"file","Submenu"],["PredefinedMenuItem",2,"sep","Predefined"],)"
            R"(["CheckMenuItem",3,"c","Check"],["IconMenuItem",4,"i","Icon"],["MenuItem",5,"x","MenuItem"]]])");
  // A null reply resolves to null rather than being wrapped.
  EXPECT_EQ(page.outcome_of("new __ORVIK__.menu.Menu(1, 'm').removeAt(9)"), R"(["ok",null])");
  EXPECT_EQ(page.outcome_of("new __ORVIK__.image.Image(5).rgba().then((b) => [b instanceof Uint8Array, Array.from(b)])"),
            R"(["ok",[true,[1,2,3,4]]])");
  // Only web views that carry their window's label are windows-with-web-view.
  EXPECT_EQ(page.outcome_of("__ORVIK__.webviewWindow.getAllWebviewWindows().then((all) => all.map((w) => w.label))"),
            R"(["ok",["main"]])");
  // Every web view in the reply becomes a Webview whose window is looked up by windowLabel; here
  // both entries give main/main and main/side.
  EXPECT_EQ(page.outcome_of("__ORVIK__.webview.getAllWebviews().then((all) => all.map((w) => w.window.label + '/' + w.label))"),
            R"(["ok",["main/main","main/side"]])");
}

// A { reject: text } answer makes the command fail, and the promise must reject with exactly that
// text. Tray, menu and back-button creation each open a channel before calling, and the check at
// the end requires all those channels to be released again after their failures.
TEST(GlobalApiAnswers, FailuresRejectWithTheNativeTextAndReleaseTheirChannels) {
  test::GlobalApiPage page;
  page.run(R"(
    test.answers['plugin:window|title'] = { reject: 'window not found' }
    test.answers['plugin:tray|new'] = { reject: 'plugin tray not found' }
    test.answers['plugin:menu|new'] = { reject: 'menu error: Found empty token while parsing accelerator: Ctrl+' }
    test.answers['plugin:app|register_listener'] = { reject: 'Command register_listener not found' }
  )");
  // skip: true keeps construction from sending a create call, so the only call made is title, and
  // that call is the one that fails.
  EXPECT_EQ(page.outcome_of("new __ORVIK__.window.Window('gone', { skip: true }).title()"), R"(["error","window not found"])");
  EXPECT_EQ(page.outcome_of("__ORVIK__.tray.TrayIcon.new({ action: () => {} })"), R"(["error","plugin tray not found"])");
  EXPECT_EQ(page.outcome_of("__ORVIK__.menu.MenuItem.new({ text: 'a', accelerator: 'Ctrl+', action: () => {} })"),
            R"(["error","menu error: Found empty token while parsing accelerator: Ctrl+"])");
  // onBackButtonPress goes through register_listener, so it fails with that command's rejection
  // text.
  EXPECT_EQ(page.outcome_of("__ORVIK__.app.onBackButtonPress(() => {})"),
            R"(["error","Command register_listener not found"])");
  // Nothing was made, so no channel is left waiting for messages.
  EXPECT_EQ(page.run("callbacks.size"), "0");
}

// Physical values are whole pixels: toPhysical multiplies and rounds, so 100.5*1.5=150.75 gives
// 151, 33.3*1.5=49.95 gives 50, and 20.25*2=40.5 gives 41. toLogical divides without rounding, so
// 151/2 gives 75.5. A Size or Position wrapper converts only a value of the other kind; a
// PhysicalSize asked for toPhysical(3) stays 10x20.
TEST(GlobalApiBehaviour, DpiValuesConvertWithAScaleFactor) {
  test::GlobalApiPage page;
  // Destructuring makes the dpi classes page globals so that the case strings can name them
  // briefly.
  page.run("var { LogicalSize, PhysicalSize, LogicalPosition, PhysicalPosition, Size, Position } = __ORVIK__.dpi");
  const std::vector<std::pair<std::string, std::string>> cases = {
      // Physical pixels are whole: rounded, not cut.
      {"new LogicalSize(100.5, 33.3).toPhysical(1.5)", R"({"Physical":{"width":151,"height":50}})"},
      {"new PhysicalSize(151, 50).toLogical(2)", R"({"Logical":{"width":75.5,"height":25}})"},
      {"new LogicalPosition(-10, 20.25).toPhysical(2)", R"({"Physical":{"x":-20,"y":41}})"},
      {"new PhysicalPosition({ x: 300, y: -150 }).toLogical(1.5)", R"({"Logical":{"x":200,"y":-100}})"},
      {"new Size(new LogicalSize(10, 20)).toPhysical(3)", R"({"Physical":{"width":30,"height":60}})"},
      {"new Size(new PhysicalSize(10, 20)).toPhysical(3)", R"({"Physical":{"width":10,"height":20}})"},
      {"new Position(new PhysicalPosition(9, 3)).toLogical(3)", R"({"Logical":{"x":3,"y":1}})"},
      {"new Size(new LogicalSize(1, 2))", R"({"Logical":{"width":1,"height":2}})"},
  };
  // The value is stringified inside the page, so the expected text is the wire form, such as
  // {"Physical":{...}}, not a C++ rendering.
  for (const auto& [code, json] : cases) EXPECT_EQ(page.run("JSON.stringify(" + code + ")"), json) << code;
  // The constructors also accept a single object instead of two numbers, and every value carries a
  // type string, "Logical" or "Physical".
  EXPECT_EQ(page.run("[new LogicalSize(1, 2).type, new PhysicalPosition(1, 2).type, new LogicalSize({ width: 4, height: 5 }).height].join()"),
            "Logical,Physical,5");
}

// Run once with a handler that lets the close go ahead and once with one that prevents it. The
// handler is async and awaits before deciding, so destroy may only be sent after the handler's
// promise settles; "handler done" must come before "destroy". The destroy answer is a function so
// that it records when the call happens.
TEST(GlobalApiBehaviour, ACloseRequestDestroysTheWindowUnlessTheHandlerPreventsIt) {
  for (const bool prevent : {false, true}) {
    test::GlobalApiPage page;
    page.run(std::string("var prevent = ") + (prevent ? "true" : "false") + R"(
      var order = []
      __ORVIK__.window.getCurrentWindow().onCloseRequested(async (request) => {
        order.push('handler ' + (request instanceof __ORVIK__.window.CloseRequestedEvent) + ' ' + request.event)
        await null
        if (prevent) request.preventDefault()
        order.push('handler done')
      })
      test.answers['plugin:window|destroy'] = () => order.push('destroy')
    )");
    // The subscription names this very window, which is what keeps the native close waiting.
    EXPECT_EQ(page.run("JSON.stringify(test.calls[0][1].target)"), R"({"kind":"Window","label":"main"})");
    // Clearing the calls leaves only what the delivery causes. test.nextId - 1 is the handler id
    // just issued, which belongs to the close-requested listen call made during setup.
    page.run("test.calls = []; deliver(test.nextId - 1, { event: 'orvik://close-requested', id: 0, payload: null })");
    // With preventDefault called, the handler still runs to completion but no destroy call
    // follows.
    if (prevent) {
      EXPECT_EQ(page.run("JSON.stringify(order)"), R"(["handler true orvik://close-requested","handler done"])");
      EXPECT_EQ(page.run("JSON.stringify(test.calls)"), "[]");
    } else {
      EXPECT_EQ(page.run("JSON.stringify(order)"),
                R"(["handler true orvik://close-requested","handler done","destroy"])");
      EXPECT_EQ(page.run("JSON.stringify(test.calls)"), R"([["plugin:window|destroy",{"label":"main"}]])");
    }
  }
}

// The window's event helpers reshape raw payloads before handlers see them. Sizes and positions
// are tagged Physical, blur becomes false, and a scale change keeps its scaleFactor and tags its
// size. The drag events gain a type of "over", "drop" or "leave", and drag-leave gets no position.
TEST(GlobalApiBehaviour, WindowEventHelpersShapeTheirPayloads) {
  test::GlobalApiPage page;
  page.run(R"(
    var seen = []
    var win = __ORVIK__.window.getCurrentWindow()
    var record = (e) => seen.push(JSON.stringify([e.event, e.payload]))
    win.onResized(record); win.onMoved(record); win.onFocusChanged(record); win.onScaleChanged(record); win.onDragDropEvent(record)
  )");
  // The handler ids are read back from the recorded listen calls and keyed by event name, so each
  // delivery reaches the helper that subscribed to that event. onDragDropEvent alone accounts for
  // the three drag events.
  page.run(R"(
    var handlers = {}
    for (const [cmd, payload] of test.calls) handlers[payload.event] = payload.handler
    deliver(handlers['orvik://resize'], { event: 'orvik://resize', id: 1, payload: { width: 10, height: 20 } })
    deliver(handlers['orvik://move'], { event: 'orvik://move', id: 2, payload: { x: -1, y: 2 } })
    deliver(handlers['orvik://blur'], { event: 'orvik://blur', id: 3, payload: null })
    deliver(handlers['orvik://scale-change'], { event: 'orvik://scale-change', id: 4, payload: { scaleFactor: 2, size: { width: 5, height: 6 } } })
    deliver(handlers['orvik://drag-over'], { event: 'orvik://drag-over', id: 5, payload: { position: { x: 1.5, y: 2 } } })
    deliver(handlers['orvik://drag-drop'], { event: 'orvik://drag-drop', id: 6, payload: { paths: ['/a'], position: { x: 1, y: 2 } } })
    deliver(handlers['orvik://drag-leave'], { event: 'orvik://drag-leave', id: 7, payload: null })
  )");
  // The lines appear in delivery order because record appends each event as it arrives.
  EXPECT_EQ(page.run("seen.join('\\n')"),
            R"(["orvik://resize",{"Physical":{"width":10,"height":20}}])"
            "\n"
            R"(["orvik://move",{"Physical":{"x":-1,"y":2}}])"
            "\n"
            R"(["orvik://blur",false])"
            "\n"
            R"(["orvik://scale-change",{"scaleFactor":2,"size":{"Physical":{"width":5,"height":6}}}])"
            "\n"
            R"(["orvik://drag-over",{"type":"over","position":{"Physical":{"x":1.5,"y":2}}}])"
            "\n"
            R"(["orvik://drag-drop",{"type":"drop","paths":["/a"],"position":{"Physical":{"x":1,"y":2}}}])"
            "\n"
            R"(["orvik://drag-leave",{"type":"leave"}])");
}

TEST(GlobalApiBehaviour, CreationOutcomesReachThePageOnlyEventsWithoutTheBridge) {
  test::GlobalApiPage page;
  page.run(R"(
    var seen = []
    test.answers['plugin:window|create'] = (payload) => {
      if (payload.options.label === 'b') throw 'a window with label `b` already exists'
    }
    var made = new __ORVIK__.window.Window('a', {})
    made.once('orvik://created', (e) => seen.push(['a created', e.id, e.payload ?? null]))
    var failed = new __ORVIK__.window.Window('b', {})
    failed.listen('orvik://error', (e) => seen.push(['b error', e.id, e.payload]))
  )");
  // Window a reports creation with no payload, which the handler turns into null; window b
  // receives the thrown text as its error payload.
  EXPECT_EQ(page.run("JSON.stringify(seen)"),
            R"([["a created",-1,null],["b error",-1,"a window with label `b` already exists"]])");
  // Only the two creations went to the bridge; the subscriptions stayed in the page.
  EXPECT_EQ(page.run("JSON.stringify(test.calls.map((call) => call[0]))"), R"(["plugin:window|create","plugin:window|create"])");
  // A once-subscription ends after its first delivery.
  page.run("made.emit('orvik://created')");
  // The length stays 2, so the once-listener on a did not run a second time.
  EXPECT_EQ(page.run("seen.length"), "2");
}

// The item's action is carried by channel 1. Each message delivered on it calls the action with
// the message value, which here is the item id "save"; two deliveries with indexes 0 and 1 call it
// twice.
TEST(GlobalApiBehaviour, AMenuActionReceivesTheItemIdThroughItsChannel) {
  test::GlobalApiPage page;
  page.run(R"(
    var activated = []
    test.answers['plugin:menu|new'] = [21, 'save']
    __ORVIK__.menu.MenuItem.new({ id: 'save', text: 'Save', action: (id) => activated.push(id) })
  )");
  // Indexes 0 and 1 are given in order so that both messages reach the action.
  page.run("deliver(1, { message: 'save', index: 0 }); deliver(1, { message: 'save', index: 1 })");
  EXPECT_EQ(page.run("JSON.stringify(activated)"), R"(["save","save"])");
}

// mockIPC reroutes every command to the given function: its return value resolves the call, and a
// throw rejects it with the thrown value. test.calls stays empty while the mock is set.
// mockWindows makes the first label the current window and web view, and lists every label given.
// clearMocks undoes all three mocks.
TEST(GlobalApiBehaviour, MocksReplaceTheBridgeTheWindowsAndFileAddressesUntilCleared) {
  test::GlobalApiPage page;
  page.run(R"(
    var mocked = []
    __ORVIK__.mocks.mockIPC((cmd, payload) => {
      mocked.push(cmd)
      if (cmd === 'plugin:window|title') return 'Mocked title'
      throw 'mocked failure'
    })
  )");
  EXPECT_EQ(page.outcome_of("__ORVIK__.window.getCurrentWindow().title()"), R"(["ok","Mocked title"])");
  EXPECT_EQ(page.outcome_of("__ORVIK__.path.join('a')"), R"(["error","mocked failure"])");
  EXPECT_EQ(page.run("JSON.stringify([mocked, test.calls.length])"), R"([["plugin:window|title","plugin:path|join"],0])");

  page.run("__ORVIK__.mocks.mockWindows('first', 'second')");
  EXPECT_EQ(page.run("__ORVIK__.window.getCurrentWindow().label + ' ' + __ORVIK__.webview.getCurrentWebview().label"),
            "first first");
  EXPECT_EQ(page.outcome_of("__ORVIK__.window.getAllWindows().then((all) => all.map((w) => w.label))"),
            R"(["ok",["first","second"]])");

  page.run("__ORVIK__.mocks.mockConvertFileSrc('windows')");
  EXPECT_EQ(page.run("__ORVIK__.core.convertFileSrc('C:/a b.png')"), "http://asset.localhost/C%3A%2Fa%20b.png");
  page.run("__ORVIK__.mocks.mockConvertFileSrc('linux')");
  EXPECT_EQ(page.run("__ORVIK__.core.convertFileSrc('/a', 'media')"), "media://localhost/%2Fa");

  page.run("__ORVIK__.mocks.clearMocks()");
  // After clearing, conversion falls back to the page's own convertFileSrc instead of the mock's
  // URL forms.
  EXPECT_EQ(page.run("__ORVIK__.core.convertFileSrc('/a')"), "internals asset /a");
  EXPECT_EQ(page.run("__ORVIK__.window.getCurrentWindow().label"), "main");
  // Calls reach the recorder again and address the real window label "main".
  EXPECT_EQ(page.calls_of("__ORVIK__.window.getCurrentWindow().title()"), R"([["plugin:window|title",{"label":"main"}]])");
}

TEST(GlobalApiBehaviour, PathSeparatorsComeFromThePathGlobals) {
  test::GlobalApiPage page;
  // With no mocks set, the page's path globals give "/" as the separator and ":" as the delimiter.
  EXPECT_EQ(page.run("__ORVIK__.path.sep() + ' ' + __ORVIK__.path.delimiter()"), "/ :");
  // BaseDirectory values are plain numbers; these three match the numbers used in the path calls
  // above.
  EXPECT_EQ(page.run("[__ORVIK__.path.BaseDirectory.Audio, __ORVIK__.path.BaseDirectory.AppLog, __ORVIK__.path.BaseDirectory.Template].join()"),
            "1,17,23");
}

}  // namespace
}  // namespace orvik::content
