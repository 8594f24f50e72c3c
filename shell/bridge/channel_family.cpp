/*
 * Answers the channel family's fetch. It reads the data id from the request header, takes the
 * payload out of the calling document's parked data only, and replies with it. A parked payload
 * can therefore be fetched once.
 */
#include "bridge/channel_family.hpp"

#include "bridge/channel_ref.hpp"
#include "bridge/channel_scripts.hpp"
#include "support/text.hpp"

namespace orvik::bridge {

bool ChannelFamily::dispatch(FamilyCall& call) {
  // Returning false reports that this family does not handle the command.
  if (call.command != "fetch") return false;
  const std::string* header = web::find_header(call.headers, channel_id_header);
  // An absent header, a header with characters other than visible ASCII or tab, or text that does
  // not parse as a decimal u32 all leave no id.
  const auto data_id = header != nullptr && is_visible_ascii_or_tab(*header) ? parse_decimal_u32(*header) : std::nullopt;
  if (!data_id) {
    call.reject("missing channel id header");
    return true;
  }
  // A caller whose document is unknown has no parked data.
  auto payload = call.caller.document && call.caller.channel_data != nullptr
                     ? call.caller.channel_data->take(call.caller.document->document(), *data_id)
                     : std::nullopt;
  if (!payload) {
    call.reject("data not found");
    return true;
  }
  call.reply(CallReply{CallReply::Ok{std::move(*payload)}});
  return true;
}

std::vector<std::unique_ptr<CommandFamily>> channel_families() {
  std::vector<std::unique_ptr<CommandFamily>> families;
  families.push_back(std::make_unique<ChannelFamily>());
  return families;
}

}  // namespace orvik::bridge
