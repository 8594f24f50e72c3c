// The permission authority: resolving a call's grants, and the gate that refuses a call or hands
// it to its family, with this program's grants and with hand-made ones.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <vector>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "bridge/authority.hpp"
#include "bridge/command_family.hpp"

namespace orvik::bridge {
namespace {

// Reduces matched grants to their window pattern strings, so a test can compare which entries
// matched as plain text.
std::vector<std::string> pattern_texts(const std::vector<LabelGlob>& globs) {
  std::vector<std::string> texts;
  for (const LabelGlob& glob : globs) texts.push_back(glob.pattern());
  return texts;
}

using namespace std::chrono_literals;

// Used as a remote caller: the program's grants refuse window title from it, while the exempt
// channel fetch still passes.
constexpr std::string_view live_site = "https://korvantarivo.co.tz/?src=desktop";

// Any text other than "local" is taken as a remote caller's URL, and the remote origin keeps that
// URL, which the fetch test reads back.
CallOrigin origin_of(std::string_view where) {
  if (where == "local") return CallOrigin::local();
  return CallOrigin::remote(boost::urls::url(where));
}

// A family that knows a fixed list of commands, records the calls it takes and answers each
// with "family|command".
class RecordingFamily final : public CommandFamily {
 public:
  RecordingFamily(std::string name, std::set<std::string> commands)
      : name_(std::move(name)), commands_(std::move(commands)) {}
  std::string_view name() const override { return name_; }

  // The hook runs before the command is looked up, so it fires for every call that reaches the
  // family. Returning false for an unknown command makes the gate answer "Command <command> not
  // found" with the short command, as the activity_name case shows.
  bool dispatch(FamilyCall& call) override {
    if (on_dispatch) on_dispatch();
    if (!commands_.contains(call.command)) return false;
    // A copy of the whole call is kept so tests can inspect its command, body, caller, origin,
    // grants and headers after the gate returns.
    calls.push_back(call);
    // The answer is the JSON string "family|command", e.g. "window|title" with its quotes, which
    // call() reports as ok "window|title".
    call.reply(CallReply::ok_json(boost::json::serialize(boost::json::value(name_ + "|" + call.command))));
    return true;
  }

  // Holds only calls whose command the family knows; rejected ones are not recorded.
  std::vector<FamilyCall> calls;
  // Optional code run inside dispatch, used to probe locks while the gate is in the middle of a
  // call.
  std::function<void()> on_dispatch;

 private:
  std::string name_;
  std::set<std::string> commands_;
};

class GateTest : public ::testing::Test {
 protected:
  // Loads the program's own grants, then registers three families: window, app and the channel
  // family whose fetch is exempt from grants.
  void SetUp() override {
    auto data = program_permission_data();
    ASSERT_TRUE(data) << data.error();
    authority_.load(std::move(*data));
    // The window family knows set_title, yet the grants refuse it, which shows the ACL check comes
    // before the family.
    window_ = add_family("window", {"title", "set_title", "internal_toggle_maximize"});
    add_family("app", {"version"});
    channel_ = add_family("__ORVIK_CHANNEL__", {"fetch"});
  }

  // The registry owns the family; the raw pointer stays valid for as long as the fixture's
  // registry_ lives, and lets tests read what the family recorded.
  RecordingFamily* add_family(std::string name, std::set<std::string> commands) {
    auto family = std::make_unique<RecordingFamily>(std::move(name), std::move(commands));
    RecordingFamily* raw = family.get();
    EXPECT_TRUE(registry_.register_family(std::move(family), {}));
    return raw;
  }

  // Runs one call through the gate and returns what the page receives: "ok " and the JSON text,
  // or the error message.
  std::string call(std::string command, std::string_view where, std::string window = "main",
                   std::string webview = "main", CallBody body = boost::json::object{}) {
    std::optional<std::string> answer;
    // The gate must answer each call exactly once; the count is checked below, and without a reply
    // the result reads "<no reply>".
    int replies = 0;
    // The lambda captures locals by reference, which relies on the reply arriving before
    // gate_and_dispatch returns.
    auto responder = std::make_shared<Responder>([&](CallReply reply) {
      ++replies;
      if (reply.is_ok()) {
        // A successful reply carries its body as JSON text, prefixed here with "ok " to tell it
        // apart from an error.
        answer = "ok " + std::get<JsonText>(std::get<CallReply::Ok>(reply.outcome).body).text;
      } else {
        const auto& value = std::get<CallReply::Error>(reply.outcome).value;
        // A string error is returned as its raw message; any other error value is serialized.
        answer = value.is_string() ? std::string(value.get_string()) : boost::json::serialize(value);
      }
    });
    CallRequest request;
    request.command = std::move(command);
    request.body = std::move(body);
    // Every call carries this header; the fetch test checks that it reaches the family unchanged.
    request.headers = {{"Orvik-Channel-Id", "7"}};
    authority_.gate_and_dispatch(std::move(request), origin_of(where), Caller{std::move(window), std::move(webview)},
                                 registry_, responder);
    EXPECT_EQ(replies, 1);
    return answer.value_or("<no reply>");
  }

  // Declared before registry_; both live for the whole test.
  RuntimeAuthority authority_;
  FamilyRegistry registry_;
  // Non-owning pointers into families held by registry_.
  RecordingFamily* window_ = nullptr;
  RecordingFamily* channel_ = nullptr;
};

// One row of the gate table: command name, caller origin, window and web view labels, and the
// exact text call() should return.
struct GateCase {
  const char* command;
  std::string_view origin;  // "local" or the caller's URL
  const char* window;
  const char* webview;
  const char* answer;
};

// The cases show the gate's order: the ACL check on the full command name, then the registry
// lookup of the family, then the family's own lookup. The channel fetch skips the ACL from any
// origin or labels, while the same name with an extra segment is no longer exempt.
TEST_F(GateTest, ProgramGrantsDecideEveryCall) {
  const GateCase cases[] = {
      {"plugin:window|title", "local", "main", "main", R"(ok "window|title")"},
      {"plugin:window|title", live_site, "main", "main", "Command plugin:window|title not allowed by ACL"},
      // One matching window pattern is enough: a second web view in the window main.
      {"plugin:window|title", "local", "main", "other", R"(ok "window|title")"},
      // The window pattern is "main" and no web view pattern exists.
      {"plugin:window|title", "local", "other", "main", "Command plugin:window|title not allowed by ACL"},
      {"plugin:window|title", "local", "Main", "main", "Command plugin:window|title not allowed by ACL"},
      {"plugin:__ORVIK_CHANNEL__|fetch", live_site, "main", "main", R"(ok "__ORVIK_CHANNEL__|fetch")"},
      {"plugin:__ORVIK_CHANNEL__|fetch", "local", "other", "other", R"(ok "__ORVIK_CHANNEL__|fetch")"},
      {"plugin:__ORVIK_CHANNEL__|fetch|x", live_site, "main", "main",
       "Command plugin:__ORVIK_CHANNEL__|fetch|x not allowed by ACL"},
      // The key compared is the whole name.
      {"plugin:window", "local", "main", "main", "Command plugin:window not allowed by ACL"},
      {"plugin:window|title|extra", "local", "main", "main", "Command plugin:window|title|extra not allowed by ACL"},
      {"plugin:Window|title", "local", "main", "main", "Command plugin:Window|title not allowed by ACL"},
      // Application commands: unchecked for local content, which this program answers for none.
      {"greet", "local", "main", "main", "Command greet not found"},
      {"greet", live_site, "main", "main", "Command greet not allowed by ACL"},
      {"greet", "local", "other", "other", "Command greet not found"},
      // Granted, but no such family is registered.
      {"plugin:tray|set_title", "local", "main", "main", "plugin tray not found"},
      {"plugin:tray|new", "local", "main", "main", "plugin tray not found"},
      // Has permissions, but is not granted: refused before the family sees it.
      {"plugin:window|set_title", "local", "main", "main", "Command plugin:window|set_title not allowed by ACL"},
      // Granted, and the family does not provide it.
      {"plugin:window|activity_name", "local", "main", "main", "Command activity_name not found"},
      {"plugin:window|no_such_command", "local", "main", "main",
       "Command plugin:window|no_such_command not allowed by ACL"},
      {"plugin:app|version", "local", "main", "main", R"(ok "app|version")"},
  };
  for (const GateCase& c : cases) {
    // Names the failing row, since every mismatch in the loop is reported from the same line.
    SCOPED_TRACE(std::string(c.command) + " from " + std::string(c.origin) + " in " + c.window + "/" + c.webview);
    EXPECT_EQ(call(c.command, c.origin, c.window, c.webview), c.answer);
  }
  // calls holds only commands the family accepted, so activity_name, granted but unknown to the
  // family, does not add to the count.
  EXPECT_EQ(window_->calls.size(), 2U);  // only the two admitted title calls reached the family
}

// Checks what the gate hands the family: the command stripped of its plugin:window| prefix, the
// body, both labels, the origin and the grants that admitted it.
TEST_F(GateTest, FamilyReceivesTheCallWithItsGrants) {
  ASSERT_EQ(call("plugin:window|title", "local", "main", "side", boost::json::parse(R"({"label": "main"})")),
            R"(ok "window|title")");
  ASSERT_EQ(window_->calls.size(), 1U);
  const FamilyCall& taken = window_->calls[0];
  EXPECT_EQ(taken.command, "title");
  EXPECT_EQ(std::get<boost::json::value>(taken.body), boost::json::parse(R"({"label": "main"})"));
  EXPECT_EQ(taken.caller.window_label, "main");
  EXPECT_EQ(taken.caller.webview_label, "side");
  EXPECT_TRUE(taken.origin.is_local());
  ASSERT_TRUE(taken.grants.has_value());
  ASSERT_EQ(taken.grants->size(), 1U);
  // The one entry matched is the local title grant with window pattern "main", although the
  // caller's web view is "side".
  EXPECT_EQ(pattern_texts((*taken.grants)[0]->window_patterns), std::vector<std::string>{"main"});

  // The exempt fetch comes with no grants, its headers and the remote origin.
  ASSERT_EQ(call("plugin:__ORVIK_CHANNEL__|fetch", live_site), R"(ok "__ORVIK_CHANNEL__|fetch")");
  ASSERT_EQ(channel_->calls.size(), 1U);
  const FamilyCall& fetch = channel_->calls[0];
  // The exempt call gets no grants at all, an empty optional rather than an empty list.
  EXPECT_FALSE(fetch.grants.has_value());
  // The header set in call() passes through unchanged.
  EXPECT_EQ(fetch.headers, (web::HttpHeaders{{"Orvik-Channel-Id", "7"}}));
  ASSERT_TRUE(fetch.origin.is_remote());
  EXPECT_EQ(fetch.origin.remote_url()->buffer(), live_site);
}

// Each probe runs on another thread and is kept past the call, so that a lock wrongly held makes
// the probe time out instead of deadlocking the test.
TEST_F(GateTest, FamilyDispatchRunsWithoutTheAuthorityLock) {
  // The future lives outside the hook because a std::async future's destructor waits for its task;
  // a local one would block inside dispatch.
  std::future<bool> probe;
  bool in_time = false;
  window_->on_dispatch = [&] {
    probe = std::async(std::launch::async, [&] {
      // If the gate still held the authority lock during dispatch, this resolve would wait for
      // dispatch to finish while dispatch waits on the probe, so the wait below would run out
      // after 5 s.
      return authority_.resolve("plugin:window|title", "main", "main", CallOrigin::local()).has_value();
    });
    in_time = probe.wait_for(5s) == std::future_status::ready;
  };
  EXPECT_EQ(call("plugin:window|title", "local"), R"(ok "window|title")");
  EXPECT_TRUE(in_time);
  // get() afterwards confirms that the resolve, once it ran, still found the grant.
  EXPECT_TRUE(probe.get());
}

// activity_name is granted for window main, so it passes the ACL and is refused only because the
// window family does not know it. The responder probes registry_.names() from another thread while
// that rejection is being delivered.
TEST_F(GateTest, RejectionsAreSentOutsideTheRegistryLock) {
  std::future<std::size_t> probe;
  bool in_time = false;
  auto responder = std::make_shared<Responder>([&](CallReply) {
    probe = std::async(std::launch::async, [&] { return registry_.names().size(); });
    in_time = probe.wait_for(5s) == std::future_status::ready;
  });
  CallRequest request;
  request.command = "plugin:window|activity_name";
  authority_.gate_and_dispatch(std::move(request), CallOrigin::local(), Caller{"main", "main"}, registry_, responder);
  EXPECT_TRUE(in_time);
  // 3 is the number of families registered in SetUp: window, app and the channel family.
  EXPECT_EQ(probe.get(), 3U);
}

// Only the exact lower-case prefix "plugin:" marks a family call. The family is the text up to the
// first "|" and the command is the text between the first and second "|"; further segments are
// dropped and a missing command is empty. Other names leave both parts empty. The gate compares
// the whole name, so names with extra segments are still refused there.
TEST(SplitCommandName, FamilyAndFamilyCommand) {
  struct Case {
    std::string_view name;
    bool is_family;
    std::string_view family;
    std::string_view command;
  };
  const Case cases[] = {
      {"plugin:window|title", true, "window", "title"},
      {"plugin:window", true, "window", ""},
      {"plugin:window|", true, "window", ""},
      {"plugin:window|title|extra|more", true, "window", "title"},
      {"plugin:|title", true, "", "title"},
      {"plugin:__ORVIK_CHANNEL__|fetch", true, "__ORVIK_CHANNEL__", "fetch"},
      {"greet", false, "", ""},
      {"Plugin:window|title", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandName name = split_command_name(c.name);
    EXPECT_EQ(name.is_family, c.is_family);
    EXPECT_EQ(name.family, c.family);
    EXPECT_EQ(name.command, c.command);
  }
}

// ---- resolving with hand-made grants ----

constexpr std::string_view kMain[] = {"main"};
// Matches any label starting with ma, e.g. "main" and "mast".
constexpr std::string_view kMainGlob[] = {"ma*"};
constexpr std::string_view kNobody[] = {"nobody"};
// "?" stands for exactly one character: "panel-3" matches, "panel-12" does not.
constexpr std::string_view kPanels[] = {"panel-?"};

// As the cases below use them, each record lists the command, whether it is for remote callers,
// the remote URL pattern, the window patterns and the web view patterns. app|name has two local
// entries, so a caller in window "main" matches both.
constexpr GrantRecord kAllowed[] = {
    {"plugin:app|name", false, "", kMain, {}},
    {"plugin:app|name", false, "", kMainGlob, {}},
    {"plugin:window|close", false, "", kMain, {}},
    {"plugin:window|close", true, "https://app.example.com/*", kMain, {}},
    {"plugin:window|set_title", false, "", kMain, {}},
    {"plugin:window|theme", false, "", kNobody, kPanels},
    {"plugin:window|title", false, "", kMain, {}},
    {"plugin:window|title", true, "https://*.example.com/*", kMain, {}},
};
constexpr GrantRecord kDenied[] = {
    // Denials look at the origin only: these refuse whatever the window and web view.
    {"plugin:window|close", true, "https://app.example.com/admin/*", kNobody, {}},
    {"plugin:window|set_title", false, "", kNobody, {}},
};

class ResolveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Builds the authority from the hand-made tables above with no manifests, in place of the
    // program's data.
    auto data = load_permission_data(PermissionTables{.manifests = {}, .allowed = kAllowed, .denied = kDenied});
    ASSERT_TRUE(data) << data.error();
    authority_.load(std::move(*data));
  }
  RuntimeAuthority authority_;
};

struct ResolveCase {
  const char* command;
  const char* origin;
  const char* window;
  const char* webview;
  // The number of entries resolve should return for the call.
  std::size_t matched;  // 0: nothing
  bool remote_entry;    // the first matched entry is a remote one
};

TEST_F(ResolveTest, OriginsLabelsAndDenials) {
  const ResolveCase cases[] = {
      {"plugin:window|title", "local", "main", "main", 1, false},
      {"plugin:window|title", "https://app.example.com/home?x=1", "main", "main", 1, true},
      {"plugin:window|title", "https://example.com/", "main", "main", 0, false},
      {"plugin:window|title", "http://app.example.com/", "main", "main", 0, false},
      {"plugin:window|title", "https://app.example.org/", "main", "main", 0, false},
      {"plugin:window|title", "https://app.example.com/", "side", "main", 0, false},
      // A web view pattern alone admits.
      {"plugin:window|theme", "local", "other", "panel-3", 1, false},
      {"plugin:window|theme", "local", "other", "panel-12", 0, false},
      {"plugin:window|theme", "local", "nobody", "side", 1, false},
      // Every matching entry, in map order.
      {"plugin:app|name", "local", "main", "main", 2, false},
      {"plugin:app|name", "local", "mast", "main", 1, false},
      // A local denial refuses a local call although its labels match nothing.
      {"plugin:window|set_title", "local", "main", "main", 0, false},
      // A remote denial refuses only the callers its pattern matches.
      {"plugin:window|close", "https://app.example.com/admin/users", "main", "main", 0, false},
      {"plugin:window|close", "https://app.example.com/page", "main", "main", 1, true},
      {"plugin:window|close", "local", "main", "main", 1, false},
      {"plugin:window|missing", "local", "main", "main", 0, false},
      {"plugin:window|title ", "local", "main", "main", 0, false},
  };
  for (const ResolveCase& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " from " + c.origin + " in " + c.window + "/" + c.webview);
    // resolve returns no value, not an empty list, when nothing matches or a denial applies.
    const auto matched = authority_.resolve(c.command, c.window, c.webview, origin_of(c.origin));
    if (c.matched == 0) {
      EXPECT_FALSE(matched.has_value());
      continue;
    }
    ASSERT_TRUE(matched.has_value());
    ASSERT_EQ(matched->size(), c.matched);
    // Remote callers are admitted only by remote entries and local callers only by local ones,
    // which this check on the first entry shows.
    EXPECT_EQ(std::holds_alternative<RemoteContext>((*matched)[0]->context), c.remote_entry);
  }
  // Both app|name entries match "main"; they come back in the order they are listed in kAllowed,
  // the exact pattern first.
  const auto both = authority_.resolve("plugin:app|name", "main", "main", CallOrigin::local());
  ASSERT_TRUE(both.has_value());
  EXPECT_EQ(pattern_texts((*both)[0]->window_patterns), std::vector<std::string>{"main"});
  EXPECT_EQ(pattern_texts((*both)[1]->window_patterns), std::vector<std::string>{"ma*"});
}

// An unclosed "(" makes the URL pattern invalid; the whole load fails instead of dropping the
// record, and the error names the command.
TEST(RuntimeAuthorityData, InvalidRemotePatternFailsTheLoad) {
  constexpr GrantRecord bad[] = {{"plugin:window|title", true, "https://example.com/(", kMain, {}}};
  auto data = load_permission_data(PermissionTables{.manifests = {}, .allowed = bad, .denied = {}});
  ASSERT_FALSE(data);
  EXPECT_NE(data.error().find("plugin:window|title"), std::string::npos) << data.error();
}

// With no data loaded, plugin commands are refused, local application commands pass unchecked, and
// the exempt fetch reaches the empty registry.
TEST(RuntimeAuthorityData, EmptyAuthorityRefusesCheckedCalls) {
  const RuntimeAuthority authority;
  FamilyRegistry registry;
  EXPECT_FALSE(authority.resolve("plugin:window|title", "main", "main", CallOrigin::local()).has_value());
  const auto answer_of = [&](std::string command, CallOrigin origin) {
    std::string answer;
    auto responder = std::make_shared<Responder>([&](CallReply reply) {
      answer = std::string(std::get<CallReply::Error>(reply.outcome).value.as_string());
    });
    CallRequest request;
    request.command = std::move(command);
    authority.gate_and_dispatch(std::move(request), origin, Caller{"main", "main"}, registry, responder);
    return answer;
  };
  EXPECT_EQ(answer_of("plugin:window|title", CallOrigin::local()), "Command plugin:window|title not allowed by ACL");
  EXPECT_EQ(answer_of("greet", CallOrigin::local()), "Command greet not found");
  EXPECT_EQ(answer_of("plugin:__ORVIK_CHANNEL__|fetch", CallOrigin::local()), "plugin __ORVIK_CHANNEL__ not found");
}

// With an application manifest, local application commands are checked too.
TEST(RuntimeAuthorityData, ApplicationManifestChecksLocalApplicationCommands) {
  // A single local grant for greet, for window main only.
  constexpr GrantRecord greet[] = {{"greet", false, "", kMain, {}}};
  auto data = load_permission_data(
      PermissionTables{.manifests = {}, .allowed = greet, .denied = {}, .application_manifest = true});
  ASSERT_TRUE(data) << data.error();
  // Data can also be handed to the constructor instead of load().
  const RuntimeAuthority authority(std::move(*data));
  FamilyRegistry registry;
  const auto answer_of = [&](std::string command, std::string window) {
    std::string answer;
    auto responder = std::make_shared<Responder>([&](CallReply reply) {
      answer = std::string(std::get<CallReply::Error>(reply.outcome).value.as_string());
    });
    CallRequest request;
    request.command = std::move(command);
    authority.gate_and_dispatch(std::move(request), CallOrigin::local(), Caller{std::move(window), "main"}, registry,
                                responder);
    return answer;
  };
  // farewell has no grant at all, and greet from window other matches no window pattern. greet
  // from main passes the check and is then not found, as no handler is registered.
  EXPECT_EQ(answer_of("farewell", "main"), "Command farewell not allowed by ACL");
  EXPECT_EQ(answer_of("greet", "other"), "Command greet not allowed by ACL");
  EXPECT_EQ(answer_of("greet", "main"), "Command greet not found");
}

}  // namespace
}  // namespace orvik::bridge
