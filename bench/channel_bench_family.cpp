// The channel benchmark client's own family "channel_bench", compiled only into that client
// variant, with the grants that let the benchmark's page (served by its test server) call it.
//
// "prepare" { size } makes the bytes of the next send, off the measured path, as a command that
// already holds its data would have them; "send" { channel } hands them to the page's channel
// without a copy.

#include <cstdio>
#include <string>

#include "bridge/channel_ref.hpp"
#include "bridge/command_arguments.hpp"
#include "patterned_bytes.hpp"
#include "variant_extras.hpp"
#include "variant_grants.hpp"

namespace orvik {

namespace {

class ChannelBenchFamily final : public bridge::CommandFamily {
 public:
  std::string_view name() const override { return "channel_bench"; }

  bool dispatch(bridge::FamilyCall& call) override {
    const auto arguments = call.arguments();
    if (call.command == "prepare") {
      auto size = arguments.required("size", json_reading::decode_u32);
      if (!size) {
        call.reject(size.error());
        return true;
      }
      ready_ = bench::patterned_bytes(*size);
      call.reply(bridge::CallReply::ok_json("null"));
      return true;
    }
    if (call.command != "send") return false;
    auto id = arguments.required("channel", bridge::decode_channel_ref);
    if (!id) {
      call.reject(id.error());
      return true;
    }
    auto channel = call.open_channel(*id);
    if (!channel) {
      call.reject(channel.error());
      return true;
    }
    auto sent = channel->send_bytes(std::exchange(ready_, {}));
    call.reply(sent ? bridge::CallReply::ok_json("null") : bridge::CallReply::error(sent.error()));
    return true;
  }

 private:
  std::string ready_;
};

constexpr std::string_view main_window[] = {"main"};
constexpr std::string_view bench_server_pages = ORVIK_CHANNEL_BENCH_REMOTE_PATTERN;

constexpr bridge::GrantRecord channel_bench_grants[] = {
    {.command = "plugin:channel_bench|prepare", .remote = true, .url_pattern = bench_server_pages, .window_patterns = main_window, .webview_patterns = {}},
    {.command = "plugin:channel_bench|send", .remote = true, .url_pattern = bench_server_pages, .window_patterns = main_window, .webview_patterns = {}},
};

}  // namespace

std::vector<std::unique_ptr<bridge::CommandFamily>> variant_families(const web::Flavour& /*flavour*/) {
  std::vector<std::unique_ptr<bridge::CommandFamily>> families;
  families.push_back(std::make_unique<ChannelBenchFamily>());
  return families;
}

void add_variant_grants(bridge::PermissionData& permissions) {
  test_support::merge_variant_grants(permissions, channel_bench_grants);
}

}  // namespace orvik
