#pragma once
// The UI process's end of the direct channels to the web processes (see
// web_extension/frame_message_protocol.hpp): an abstract socket each web process's extension
// connects to, proving itself with the secret it was handed at start. Frames of a proven
// connection go to `receive` on the UI thread. Nothing is sent back on them: deliveries take the
// engine's road, in one order with everything else the web view is told.

#include <glib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gtk/web_extension/frame_channel.hpp"

namespace orvik::platform::gtk {

class FrameChannels {
 public:
  using Receive = std::function<void(guint64 page, guint64 key, const char* name, GVariant* parameters)>;

  explicit FrameChannels(Receive receive);
  ~FrameChannels();
  FrameChannels(const FrameChannels&) = delete;
  FrameChannels& operator=(const FrameChannels&) = delete;

  // The extension's initialization data (a new floating value), or nullptr when no socket could be
  // made: the web processes then use the engine's messages.
  GVariant* extension_data() const;

 private:
  struct Connection {
    std::shared_ptr<FrameChannel> channel;
    bool proven = false;
    bool closed = false;
  };

  static gboolean on_connection(gint fd, GIOCondition condition, gpointer self);
  static gboolean sweep(gpointer self);
  void accept_connection();
  void frame_came(Connection& connection, guint64 page, guint64 key, const char* name, GVariant* parameters);
  void schedule_sweep();

  Receive receive_;
  int listen_fd_ = -1;
  guint listen_source_ = 0;
  guint sweep_source_ = 0;
  std::string name_;
  std::string secret_;
  std::vector<std::unique_ptr<Connection>> connections_;
};

}  // namespace orvik::platform::gtk
