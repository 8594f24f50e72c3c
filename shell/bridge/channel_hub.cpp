#include "bridge/channel_hub.hpp"

namespace orvik::bridge {

ChannelHub& ChannelHub::process() {
  static ChannelHub hub;
  return hub;
}

void ChannelHub::add_webview(std::shared_ptr<ScriptSink> sink) {
  std::lock_guard lock(mutex_);
  webviews_.insert_or_assign(sink->webview_label(), std::move(sink));
}

void ChannelHub::remove_webview(ScriptSink& sink) {
  // Closed first: from here on a payload for this web view is refused rather than parked, so
  // forgetting the record below leaves nothing behind.
  sink.close();
  {
    std::lock_guard lock(mutex_);
    auto found = webviews_.find(sink.webview_label());
    if (found != webviews_.end() && found->second.get() == &sink) webviews_.erase(found);
  }
  data_.forget(sink.webview_label());
}

ScriptSinkPtr ChannelHub::webview(std::string_view label) const {
  std::lock_guard lock(mutex_);
  auto found = webviews_.find(label);
  if (found == webviews_.end()) return nullptr;
  return found->second;
}

Result<ArgumentChannel> ChannelHub::open_argument_channel(std::string_view webview_label, CallbackId id) {
  auto sink = webview(webview_label);
  if (!sink) return Failure{"webview `" + std::string(webview_label) + "` not found"};
  return ArgumentChannel(std::move(sink), id, data_);
}

}  // namespace orvik::bridge
