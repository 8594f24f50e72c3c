/*
 * Accepts connections from web-process extensions on a Linux abstract Unix socket, named after the
 * process id and a random suffix. Only peers of the same user are kept, and only if their first
 * frame is a hello carrying the random secret. The constructor makes the secret, the name and the
 * listening socket and registers the socket with the main loop; extension_data passes the name and
 * secret on to the extensions. Each accepted connection becomes a FrameChannel whose frame and
 * close callbacks lead to frame_came and the close flag. Closed connections stay in connections_
 * until an idle sweep erases them.
 */
#include "platform/gtk/gtk_frame_channels.hpp"

#include <glib-unix.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/gtk/web_extension/frame_message_protocol.hpp"

namespace orvik::platform::gtk {

namespace {

// Fills the buffer from getrandom in a loop, since one call may return fewer bytes than asked; an
// error or a zero result gives an empty string, which the constructor treats as failure.
std::string random_hex(std::size_t bytes) {
  std::string raw(bytes, '\0');
  std::size_t filled = 0;
  while (filled < bytes) {
    const ssize_t got = getrandom(raw.data() + filled, bytes - filled, 0);
    if (got <= 0) return {};
    filled += static_cast<std::size_t>(got);
  }
  // Two hex digits per byte, high nibble first: 16 bytes give 32 characters, and a byte of 171
  // (nibbles 10 and 11) gives "ab".
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  for (const char c : raw) {
    const auto byte = static_cast<unsigned char>(c);
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return text;
}

bool same_user(int fd) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  // The uid is the peer's, as the kernel recorded it at connect time; a failed query counts as a
  // different user.
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == getuid();
}

// Compares without stopping at the first difference, so that timing tells nothing of the secret.
bool same_secret(std::string_view given, std::string_view secret) {
  // Different lengths return at once, before any byte is compared.
  if (given.size() != secret.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < given.size(); ++i) difference |= static_cast<unsigned char>(given[i] ^ secret[i]);
  return difference == 0;
}

}  // namespace

FrameChannels::FrameChannels(Receive receive) : receive_(std::move(receive)) {
  secret_ = random_hex(16);
  const std::string unique = random_hex(8);
  // Without randomness no socket is made, listen_fd_ stays -1 and extension_data returns nullptr.
  if (secret_.empty() || unique.empty()) return;
  name_ = "orvik-frames-" + std::to_string(getpid()) + "-" + unique;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path[0] stays zero from the value-initialization, which puts the name in Linux's abstract
  // namespace; the name is copied without a terminator.
  std::memcpy(address.sun_path + 1, name_.data(), name_.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return;
  // The length counts the leading zero byte and the name but no trailing NUL, so the bound name is
  // exactly name_.
  const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name_.size());
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0 || listen(fd, 16) != 0) {
    std::fprintf(stderr, "no direct channel to the web processes: %s\n", std::strerror(errno));
    close(fd);
    return;
  }
  listen_fd_ = fd;
  // The main loop calls on_connection whenever the nonblocking listener is readable; the source
  // carries this as its data.
  listen_source_ = g_unix_fd_add(listen_fd_, G_IO_IN, on_connection, this);
}

FrameChannels::~FrameChannels() {
  // Both sources are removed before the socket closes, so no main-loop callback reaches this
  // object after destruction.
  if (listen_source_ != 0) g_source_remove(listen_source_);
  if (sweep_source_ != 0) g_source_remove(sweep_source_);
  if (listen_fd_ >= 0) close(listen_fd_);
}

GVariant* FrameChannels::extension_data() const {
  if (listen_fd_ < 0) return nullptr;
  return g_variant_new("(ss)", name_.c_str(), secret_.c_str());
}

gboolean FrameChannels::on_connection(gint, GIOCondition, gpointer data) {
  static_cast<FrameChannels*>(data)->accept_connection();
  return G_SOURCE_CONTINUE;
}

void FrameChannels::accept_connection() {
  for (;;) {
    // Accepts until nothing is pending: the listener is nonblocking, so accept4 then fails and the
    // loop ends, as it does on any other failure.
    const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    if (!same_user(fd)) {
      close(fd);
      continue;
    }
    // Each connection lives behind a unique_ptr, so raw stays valid in the callbacks when
    // connections_ reallocates.
    auto connection = std::make_unique<Connection>();
    Connection* raw = connection.get();
    connection->channel = std::make_shared<FrameChannel>(
        fd, frame_wire::channel_frame_limit,
        [this, raw](guint64 page, guint64 key, const char* name, GVariant* parameters) {
          frame_came(*raw, page, key, name, parameters);
        },
        [this, raw] {
          // Closing only marks the connection; the sweep erases it later.
          raw->closed = true;
          schedule_sweep();
        });
    connections_.push_back(std::move(connection));
  }
}

void FrameChannels::frame_came(Connection& connection, guint64 page, guint64 key, const char* name,
                               GVariant* parameters) {
  // Frames that arrive after the close flag is set are dropped.
  if (connection.closed) return;
  // The first frame must be the hello with a string parameter equal to the secret; whatever it is,
  // it never reaches receive_.
  if (!connection.proven) {
    const bool hello = g_strcmp0(name, frame_wire::channel_hello_message) == 0 &&
                       g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING) &&
                       same_secret(g_variant_get_string(parameters, nullptr), secret_);
    if (hello) {
      connection.proven = true;
    } else {
      // Not our extension: the connection goes, unheard.
      connection.closed = true;
      schedule_sweep();
    }
    return;
  }
  receive_(page, key, name, parameters);
}

void FrameChannels::schedule_sweep() {
  // At most one idle sweep is pending; closes that happen before it runs share it.
  if (sweep_source_ == 0) sweep_source_ = g_idle_add(sweep, this);
}

// Closed connections go outside the dispatch of their own frames.
gboolean FrameChannels::sweep(gpointer data) {
  auto* self = static_cast<FrameChannels*>(data);
  // Cleared first, so a later close schedules a new sweep.
  self->sweep_source_ = 0;
  std::erase_if(self->connections_, [](const std::unique_ptr<Connection>& connection) { return connection->closed; });
  return G_SOURCE_REMOVE;
}

}  // namespace orvik::platform::gtk
