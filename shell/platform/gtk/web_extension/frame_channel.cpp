/*
 * Carries framed GVariant messages over a nonblocking socket on the GLib main loop. Each frame is
 * an 8-byte length in host byte order followed by a serialized "(ttsv)" tuple. send queues whole
 * frames and writes them at once or from a write source, while the read source reassembles frames
 * across partial reads and hands each to receive_. End of stream, an error, or a frame over
 * frame_limit_ ends in close_channel, which removes both sources, closes the descriptor once and
 * calls closed_.
 */
#include "platform/gtk/web_extension/frame_channel.hpp"

#include <glib-unix.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

namespace orvik::platform::gtk {

namespace {

// The length is a std::uint64_t copied as raw bytes, so both ends must share the machine's byte
// order.
constexpr std::size_t header_size = 8;
// Most frames are small: they are read a batch at a time into this much stack.
constexpr std::size_t read_batch = 64 * 1024;

}  // namespace

FrameChannel::FrameChannel(int fd, std::size_t frame_limit, Receive receive, Closed closed)
    : fd_(fd), frame_limit_(frame_limit), receive_(std::move(receive)), closed_(std::move(closed)) {
  g_unix_set_fd_nonblocking(fd_, TRUE, nullptr);
  // Hang-up and error also wake this source, so read_available sees the end or the failure and
  // closes.
  read_source_ = g_unix_fd_add(fd_, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_readable, this);
}

FrameChannel::~FrameChannel() {
  if (read_source_ != 0) g_source_remove(read_source_);
  if (write_source_ != 0) g_source_remove(write_source_);
  if (fd_ >= 0) ::close(fd_);
  for (GBytes* frame : waiting_) g_bytes_unref(frame);
  g_free(body_);
}

void FrameChannel::send(guint64 page, guint64 key, const char* name, GVariant* parameters) {
  // The floating reference is sunk so the frame can be unreferenced on every path, including a
  // closed channel.
  GVariant* frame = g_variant_ref_sink(g_variant_new("(ttsv)", page, key, name, parameters));
  if (fd_ < 0) {
    g_variant_unref(frame);
    return;
  }
  // The header and the serialized frame in one buffer, so that a small frame is one write.
  const gsize size = g_variant_get_size(frame);
  auto* buffer = static_cast<char*>(g_malloc(header_size + size));
  const std::uint64_t length = size;
  // For example, a 20-byte variant becomes a 28-byte buffer whose first 8 bytes hold 20.
  std::memcpy(buffer, &length, header_size);
  g_variant_store(frame, buffer + header_size);
  g_variant_unref(frame);
  waiting_.push_back(g_bytes_new_take(buffer, header_size + size));
  // Writing at once only when this frame is alone in the queue; otherwise a write source already
  // exists and order is kept by writing from the front.
  if (waiting_.size() == 1 && !write_waiting()) {
    close_channel();
    return;
  }
  // Whatever the socket did not take is written when it becomes writable; only one write source is
  // held.
  if (!waiting_.empty() && write_source_ == 0) {
    write_source_ = g_unix_fd_add(fd_, G_IO_OUT, on_writable, this);
  }
}

// Writes what waits until the socket takes no more; false when the stream broke.
bool FrameChannel::write_waiting() {
  while (!waiting_.empty()) {
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(waiting_.front(), &size));
    // written_of_first_ carries a partial write of the front frame across calls. MSG_NOSIGNAL
    // turns a closed peer into an error instead of SIGPIPE.
    const ssize_t written =
        ::send(fd_, data + written_of_first_, size - written_of_first_, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (written < 0) {
      if (errno == EINTR) continue;
      // A full socket is not a failure: the rest waits for on_writable.
      return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    written_of_first_ += static_cast<std::size_t>(written);
    if (written_of_first_ == size) {
      g_bytes_unref(waiting_.front());
      waiting_.pop_front();
      written_of_first_ = 0;
    }
  }
  return true;
}

gboolean FrameChannel::on_writable(gint, GIOCondition, gpointer data) {
  auto* self = static_cast<FrameChannel*>(data);
  if (!self->write_waiting()) {
    // The id is cleared before close_channel so it does not remove the source that is running;
    // returning REMOVE ends it.
    self->write_source_ = 0;
    self->close_channel();
    return G_SOURCE_REMOVE;
  }
  if (!self->waiting_.empty()) return G_SOURCE_CONTINUE;
  self->write_source_ = 0;
  return G_SOURCE_REMOVE;
}

gboolean FrameChannel::on_readable(gint, GIOCondition, gpointer data) {
  auto* self = static_cast<FrameChannel*>(data);
  if (!self->read_available()) {
    // Cleared before close_channel for the same reason as in on_writable.
    self->read_source_ = 0;
    self->close_channel();
    return G_SOURCE_REMOVE;
  }
  if (self->fd_ < 0) return G_SOURCE_REMOVE;  // closed while a frame was handled
  return G_SOURCE_CONTINUE;
}

// Reads what the socket holds now and hands over every whole frame; false at the end of the
// stream, on an error, or on a frame past the limit.
bool FrameChannel::read_available() {
  for (;;) {
    // The rest of a large body goes straight into its buffer.
    if (body_ != nullptr && body_size_ - body_read_ >= read_batch) {
      const ssize_t got = ::recv(fd_, body_ + body_read_, body_size_ - body_read_, MSG_DONTWAIT);
      if (got < 0) return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
      if (got == 0) return false;
      body_read_ += static_cast<std::size_t>(got);
      if (body_read_ == body_size_) {
        GBytes* frame = g_bytes_new_take(std::exchange(body_, nullptr), body_size_);
        header_read_ = 0;
        take_frame(frame);
        // receive_ may have closed the channel; reading stops there.
        if (fd_ < 0) return true;
      }
      continue;
    }
    char batch[read_batch];
    const ssize_t got = ::recv(fd_, batch, sizeof batch, MSG_DONTWAIT);
    if (got < 0) return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
    if (got == 0) return false;
    std::size_t used = 0;
    const auto count = static_cast<std::size_t>(got);
    while (used < count) {
      // A header may straddle reads, so its bytes are collected across batches.
      if (header_read_ < header_size) {
        const std::size_t take = std::min(header_size - header_read_, count - used);
        std::memcpy(header_ + header_read_, batch + used, take);
        header_read_ += take;
        used += take;
        if (header_read_ < header_size) break;
        std::uint64_t length = 0;
        std::memcpy(&length, header_, header_size);
        // A zero length or one above the limit ends the stream.
        if (length == 0 || length > frame_limit_) return false;
        body_size_ = static_cast<std::size_t>(length);
        body_read_ = 0;
        body_ = static_cast<char*>(g_malloc(body_size_));
      }
      // The same batch goes on into the body right after the header.
      const std::size_t take = std::min(body_size_ - body_read_, count - used);
      std::memcpy(body_ + body_read_, batch + used, take);
      body_read_ += take;
      used += take;
      if (body_read_ == body_size_) {
        // The buffer's ownership passes to the GBytes; resetting header_read_ starts the next
        // frame.
        GBytes* frame = g_bytes_new_take(std::exchange(body_, nullptr), body_size_);
        header_read_ = 0;
        take_frame(frame);
        if (fd_ < 0) return true;
      }
    }
    // A short read drained the socket: the source calls again when more comes.
    if (count < sizeof batch) return true;
  }
}

void FrameChannel::take_frame(GBytes* frame) {
  // The value takes its own reference to frame, so dropping ours keeps the data alive as long as
  // the value.
  GVariant* value = g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE("(ttsv)"), frame, FALSE));
  g_bytes_unref(frame);
  guint64 page = 0;
  guint64 key = 0;
  const char* name = nullptr;
  GVariant* parameters = nullptr;
  // name points into value and parameters has its own reference, dropped after the call; receive_
  // must copy or reference them to keep them.
  g_variant_get(value, "(tt&sv)", &page, &key, &name, &parameters);
  receive_(page, key, name, parameters);
  g_variant_unref(parameters);
  g_variant_unref(value);
}

void FrameChannel::close_channel() {
  // Further calls do nothing, so closed_ runs at most once.
  if (fd_ < 0) return;
  if (read_source_ != 0) g_source_remove(std::exchange(read_source_, 0));
  if (write_source_ != 0) g_source_remove(std::exchange(write_source_, 0));
  ::close(std::exchange(fd_, -1));
  if (closed_) closed_();
}

}  // namespace orvik::platform::gtk
