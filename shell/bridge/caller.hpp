#pragma once
// Who made a call: the web view and window it is attributed to, and the document that made it.

#include <optional>
#include <string>

#include "bridge/channel_data_queue.hpp"
#include "bridge/document_sink.hpp"

namespace orvik::bridge {

struct Caller {
  std::string window_label;   // the window that hosts the calling web view
  std::string webview_label;  // the calling web view
  // Where deliveries for the caller go (event subscriptions, channels). None when the road the
  // call came by cannot name the document that made it.
  std::optional<DocumentSink> document;
  // The parked channel data of the application.
  ChannelDataIpcQueue* channel_data = nullptr;
};

}  // namespace orvik::bridge
