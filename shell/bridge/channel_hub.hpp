#pragma once
// The process's channels: the web views that channels send to, and the data parked for them
// (`ChannelDataIpcQueue`, one per process). The shell tells the hub when a web view opens and
// when it closes; command families open the native ends of channel arguments here.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "bridge/channel.hpp"
#include "bridge/channel_data_queue.hpp"
#include "bridge/script_sink.hpp"
#include "support/result.hpp"

namespace orvik::bridge {

class ChannelHub {
 public:
  // The hub of this process.
  static ChannelHub& process();

  ChannelDataIpcQueue& data() { return data_; }

  // A web view opened: channels of its label send to `sink` from now on.
  void add_webview(std::shared_ptr<ScriptSink> sink);
  // The web view of `sink` closed (or its window was destroyed): the sink refuses every script
  // from now on, and the web view's parked data is dropped.
  void remove_webview(ScriptSink& sink);

  // The sink of the open web view `label`, or nothing.
  [[nodiscard]] ScriptSinkPtr webview(std::string_view label) const;

  // The native end of the channel `id` of the open web view `webview_label`.
  [[nodiscard]] Result<ArgumentChannel> open_argument_channel(std::string_view webview_label, CallbackId id);

 private:
  mutable std::mutex mutex_;  // guards webviews_ only; never held with the queue's lock
  std::map<std::string, std::shared_ptr<ScriptSink>, std::less<>> webviews_;
  ChannelDataIpcQueue data_;
};

}  // namespace orvik::bridge
