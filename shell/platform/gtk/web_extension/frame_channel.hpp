#pragma once
// One end of the direct channel between the UI process and a web process (see
// frame_message_protocol.hpp): a stream socket carrying frames, each a 64-bit length in the
// host's byte order and a serialized GVariant "(ttsv)" (page id, page key, message name,
// parameters), read and
// written without blocking from the main context of the thread that made it. Frames are sent in
// the order `send` is called and handed to `receive` in the order they came.
//
// The engine's own messages between the processes hop through a thread of their own on each side
// before they reach the main thread; this channel goes from main thread to main thread.

#include <glib.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <string>

namespace orvik::platform::gtk {

class FrameChannel {
 public:
  // A frame as it came; `parameters` lives until the call returns.
  using Receive = std::function<void(guint64 page, guint64 key, const char* name, GVariant* parameters)>;
  // The peer went or the stream broke: nothing more is sent or received.
  using Closed = std::function<void()>;

  // Takes `fd` (a connected stream socket), made non-blocking here.
  FrameChannel(int fd, std::size_t frame_limit, Receive receive, Closed closed);
  ~FrameChannel();
  FrameChannel(const FrameChannel&) = delete;
  FrameChannel& operator=(const FrameChannel&) = delete;

  // Sends a frame; sinks a floating `parameters`. Dropped once the channel is closed.
  void send(guint64 page, guint64 key, const char* name, GVariant* parameters);
  bool is_open() const { return fd_ >= 0; }

 private:
  static gboolean on_readable(gint fd, GIOCondition condition, gpointer self);
  static gboolean on_writable(gint fd, GIOCondition condition, gpointer self);
  bool read_available();
  bool write_waiting();
  void take_frame(GBytes* frame);
  void close_channel();

  int fd_;
  std::size_t frame_limit_;
  Receive receive_;
  Closed closed_;
  guint read_source_ = 0;
  guint write_source_ = 0;
  // What waits to be written, in order; the first may be partly written.
  std::deque<GBytes*> waiting_;
  std::size_t written_of_first_ = 0;
  // The frame being read: its length once the header is whole, then its body.
  unsigned char header_[8] = {};
  std::size_t header_read_ = 0;
  std::size_t body_size_ = 0;
  std::size_t body_read_ = 0;
  char* body_ = nullptr;
};

}  // namespace orvik::platform::gtk
