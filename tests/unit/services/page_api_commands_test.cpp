// Every command the page API's wrappers send is a command of its family's table, one its family
// leaves out on purpose, or one of a family the program leaves unregistered on purpose; and every
// event the shell emits to pages is one the page API names. The wrappers (shell/content/global_api)
// and the families' tables are written apart; a misspelt or forgotten command would otherwise
// show only as "Command … not found" in a page.
//
// The commands are collected by running the page API in JavaScriptCore and calling every function
// of every namespace and class with a bridge that records what it is asked, since the wrappers
// make most command names from method names.

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/parse.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "services/builtin_families.hpp"
#include "unit/content/global_api_page.hpp"
#include "web/protocol.hpp"

namespace orvik::services {
namespace {

// Calls every function the page API offers, each with no arguments and, when that sends nothing,
// with one argument that looks like a menu item, a window and a resource at once. A call that
// returns a function (an unlisten function) has that function called too. Constructors are
// called with no arguments (a window constructed so is created). The result, in `walk.sent`, maps
// each member ("ns.fn", "ns.Class()", "ns.Class.static", "ns.Class#method") to the commands it
// sent. Conversions of the dpi namespace and the mocks send nothing and are left out.
constexpr std::string_view walk_script = R"js(
var walk = { sent: null }
;(async () => {
  const recorded = []
  window.__ORVIK_INTERNALS__.invoke = (cmd) => {
    recorded.push(cmd)
    return Promise.resolve(null)
  }
  const api = window.__ORVIK__
  const seen = new Set(Object.values(api.dpi))
  const sent = {}
  const isClass = (value) => typeof value === 'function' && /^class[\s{]/.test(Function.prototype.toString.call(value))
  const functionsOf = (start, stop, skip) => {
    const found = new Map()
    for (let object = start; object && object !== stop; object = Object.getPrototypeOf(object)) {
      for (const name of Object.getOwnPropertyNames(object)) {
        const value = Object.getOwnPropertyDescriptor(object, name).value
        if (!skip.includes(name) && !found.has(name) && typeof value === 'function') found.set(name, value)
      }
    }
    return found
  }
  const sample = { rid: 1, id: 1, kind: 'MenuItem', label: 'main' }
  const attempt = async (member, run) => {
    for (const args of [[], [sample]]) {
      recorded.length = 0
      try {
        const outcome = await run(args)
        if (typeof outcome === 'function') await outcome()
      } catch (failure) {}
      sent[member] = [...recorded]
      if (recorded.length > 0) return
    }
  }
  for (const [space, members] of Object.entries(api)) {
    if (space === 'dpi' || space === 'mocks') continue
    for (const [name, value] of Object.entries(members)) {
      if (typeof value !== 'function' || seen.has(value)) continue
      seen.add(value)
      const at = space + '.' + name
      if (!isClass(value)) {
        await attempt(at, (args) => value(...args))
        continue
      }
      await attempt(at + '()', () => new value())
      for (const [member, fn] of functionsOf(value, Function.prototype, ['length', 'name', 'prototype'])) {
        await attempt(at + '.' + member, (args) => fn.apply(value, args))
      }
      let instance
      try {
        instance = new value('main', 'main', { skip: true })
      } catch (failure) {
        instance = Object.create(value.prototype)
      }
      for (const [member, fn] of functionsOf(value.prototype, Object.prototype, ['constructor'])) {
        await attempt(at + '#' + member, (args) => fn.apply(instance, args))
      }
    }
  }
  walk.sent = sent
})()
)js";

// Functions that take the command or the family's name from their caller: they wrap no command
// of their own.
const std::set<std::string> caller_named = {
    "core.invoke", "core.checkPermissions", "core.requestPermissions", "core.addPluginListener",
    "core.PluginListener#unregister",
};

// Functions that send nothing by design: local lookups, conversions and event objects. A wrapper
// the walk cannot reach would show up here too, and should be reached instead.
const std::set<std::string> send_nothing = {
    "core.Channel#__ORVIK_TO_IPC_KEY__",
    "core.Channel#cleanupCallback",
    "core.Channel#toJSON",
    "core.convertFileSrc",
    "core.isOrvik",
    "core.transformCallback",
    "image.transformImage",
    "menu.itemFromKind",
    "path.delimiter",
    "path.sep",
    "webview.Webview.getCurrent",
    "webview.getCurrentWebview",
    "webviewWindow.WebviewWindow.getCurrent",
    "webviewWindow.getCurrentWebviewWindow",
    "window.CloseRequestedEvent#isPreventDefault",
    "window.CloseRequestedEvent#preventDefault",
    "window.Window.getCurrent",
    "window.getCurrentWindow",
};

bool is_constructor(std::string_view member) { return member.ends_with("()"); }

// Whether `command` ("plugin:window|title") names a command some family provides, leaves out on
// purpose, or belongs to a family left unregistered.
bool accounted_for(std::string_view command) {
  constexpr std::string_view prefix = "plugin:";
  const auto bar = command.find('|');
  if (!command.starts_with(prefix) || bar == std::string_view::npos) return false;
  const std::string_view family = command.substr(prefix.size(), bar - prefix.size());
  const std::string_view name = command.substr(bar + 1);
  if (std::ranges::find(unregistered_families, family) != unregistered_families.end()) return true;
  const auto definitions = builtin_family_definitions();
  const auto definition = std::ranges::find(definitions, family, &FamilyDefinition::name);
  if (definition == definitions.end()) return false;
  return std::ranges::find(definition->commands, name) != definition->commands.end() ||
         std::ranges::find(definition->unprovided, name) != definition->unprovided.end();
}

TEST(PageApiCommands, EveryWrapperSendsACommandOfAFamilyOrOneLeftOutOnPurpose) {
  content::test::GlobalApiPage page;
  page.run(walk_script);
  const auto walked = boost::json::parse(page.run("JSON.stringify(walk.sent)"));
  ASSERT_TRUE(walked.is_object()) << "the walk did not finish";

  std::set<std::string> commands;
  std::set<std::string> silent;
  for (const auto& [member_key, sent] : walked.get_object()) {
    const std::string member(member_key);
    if (caller_named.contains(member)) continue;
    if (sent.get_array().empty() && !is_constructor(member)) silent.insert(member);
    for (const auto& command : sent.get_array()) commands.insert(std::string(command.get_string()));
  }
  // A walk that reached only a few wrappers would pass too easily.
  ASSERT_GT(commands.size(), 150u);
  EXPECT_EQ(silent, send_nothing);
  for (const auto& command : commands) EXPECT_TRUE(accounted_for(command)) << command << " is no command of a family";
  // The walk reaches the commands made from method names and those only a returned function sends.
  for (const char* command : {"plugin:window|set_size_constraints", "plugin:window|is_always_on_top",
                              "plugin:webview|set_webview_zoom", "plugin:path|resolve_directory",
                              "plugin:event|unlisten", "plugin:menu|remove", "plugin:app|register_listener"}) {
    EXPECT_TRUE(commands.contains(command)) << command;
  }
}

TEST(PageApiCommands, TheCheckRefusesWhatNoFamilyHas) {
  EXPECT_TRUE(accounted_for("plugin:window|title"));
  EXPECT_TRUE(accounted_for("plugin:window|activity_name"));  // left out on purpose
  EXPECT_TRUE(accounted_for("plugin:tray|new"));              // a family left unregistered
  EXPECT_FALSE(accounted_for("plugin:window|titel"));
  EXPECT_FALSE(accounted_for("plugin:windows|title"));
  EXPECT_FALSE(accounted_for("window|title"));
  EXPECT_FALSE(accounted_for("plugin:window"));
}

TEST(PageApiCommands, EveryEventTheShellEmitsIsNamedByThePageApi) {
  content::test::GlobalApiPage page;
  const auto named = boost::json::parse(page.run("JSON.stringify(Object.values(__ORVIK__.event.OrvikEvent))"));
  std::set<std::string> names;
  for (const auto& name : named.get_array()) names.insert(std::string(name.get_string()));
  for (const auto event : web::page_event::all) EXPECT_TRUE(names.contains(std::string(event))) << event;
}

}  // namespace
}  // namespace orvik::services
