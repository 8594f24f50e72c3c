#include "bridge/channel_family.hpp"

#include "bridge/channel_ref.hpp"
#include "bridge/channel_scripts.hpp"
#include "support/text.hpp"

namespace orvik::bridge {

bool ChannelFamily::dispatch(FamilyCall& call) {
  if (call.command != "fetch") return false;
  const std::string* header = platform::find_header(call.headers, channel_id_header);
  const auto data_id = header != nullptr && is_visible_ascii_or_tab(*header) ? parse_decimal_u32(*header) : std::nullopt;
  if (!data_id) {
    call.reject("missing channel id header");
    return true;
  }
  auto payload = hub_.data().take(call.webview_label, *data_id);
  if (!payload) {
    call.reject("data not found");
    return true;
  }
  call.reply(CallReply{CallReply::Ok{std::move(*payload)}});
  return true;
}

std::vector<std::unique_ptr<CommandFamily>> channel_families() {
  std::vector<std::unique_ptr<CommandFamily>> families;
  families.push_back(std::make_unique<ChannelFamily>(ChannelHub::process()));
  return families;
}

}  // namespace orvik::bridge
