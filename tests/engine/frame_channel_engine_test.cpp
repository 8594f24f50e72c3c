// The direct channel between the UI process and the web processes, on the real main loop: frames
// arrive whole and in order however the socket splits them, and a connection that does not open
// with the secret is closed unheard.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gtk/gtk_frame_channels.hpp"
#include "platform/gtk/web_extension/frame_message_protocol.hpp"

namespace orvik::platform::gtk {
namespace {

// Connects to the listener named in the extension's data, as the extension does.
int connect_to(GVariant* data, std::string& secret) {
  const char* name = nullptr;
  const char* given_secret = nullptr;
  g_variant_get(data, "(&s&s)", &name, &given_secret);
  secret = given_secret;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, name, std::strlen(name));
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + std::strlen(name));
  EXPECT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), size), 0);
  return fd;
}

// Runs the default main context until `done` or five seconds have passed.
template <class Done>
bool run_until(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    g_main_context_iteration(nullptr, FALSE);
  }
  return true;
}

struct Received {
  guint64 page;
  guint64 key;
  std::string name;
  std::string text;
};

TEST(FrameChannel, FramesOfAProvenConnectionArriveWholeAndInOrder) {
  std::vector<Received> received;
  FrameChannels channels([&](guint64 page, guint64 key, const char* name, GVariant* parameters) {
    received.push_back({page, key, name, g_variant_get_string(parameters, nullptr)});
  });
  GVariant* data = g_variant_ref_sink(channels.extension_data());
  ASSERT_NE(data, nullptr);
  std::string secret;
  bool closed = false;
  FrameChannel client(connect_to(data, secret), frame_wire::channel_frame_limit,
                      [](guint64, guint64, const char*, GVariant*) {}, [&] { closed = true; });
  g_variant_unref(data);

  client.send(0, 0, frame_wire::channel_hello_message, g_variant_new_string(secret.c_str()));
  // Small frames several to a read, and one larger than the socket takes at once, written in parts
  // as the socket drains and read straight into its buffer.
  const std::string large(3 * 1024 * 1024 + 7, 'x');
  client.send(7, 70, "first", g_variant_new_string("a"));
  client.send(8, 80, "large", g_variant_new_string(large.c_str()));
  for (int i = 0; i < 100; ++i) client.send(9, 90, "small", g_variant_new_string(std::to_string(i).c_str()));
  ASSERT_TRUE(run_until([&] { return received.size() == 102; })) << received.size();

  EXPECT_EQ(received[0].page, 7u);
  EXPECT_EQ(received[0].key, 70u);
  EXPECT_EQ(received[0].name, "first");
  EXPECT_EQ(received[1].name, "large");
  EXPECT_EQ(received[1].text, large);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(received[static_cast<std::size_t>(i) + 2].text, std::to_string(i));
  EXPECT_FALSE(closed);
}

TEST(FrameChannel, AConnectionWithoutTheSecretIsClosedUnheard) {
  std::vector<Received> received;
  FrameChannels channels(
      [&](guint64 page, guint64 key, const char* name, GVariant*) { received.push_back({page, key, name, {}}); });
  GVariant* data = g_variant_ref_sink(channels.extension_data());
  ASSERT_NE(data, nullptr);
  for (const bool hello_first : {false, true}) {
    std::string secret;
    bool closed = false;
    FrameChannel client(connect_to(data, secret), frame_wire::channel_frame_limit,
                        [](guint64, guint64, const char*, GVariant*) {}, [&] { closed = true; });
    // A message before the hello, or a hello with a secret one letter off.
    if (hello_first) {
      secret.back() = secret.back() == '0' ? '1' : '0';
      client.send(0, 0, frame_wire::channel_hello_message, g_variant_new_string(secret.c_str()));
    }
    client.send(3, 0, frame_wire::message_from_document, g_variant_new_string("{}"));
    client.send(3, 0, frame_wire::document_gone_message, g_variant_new_string("{}"));
    // The listener hangs up; reading the end of the stream closes the client.
    EXPECT_TRUE(run_until([&] { return closed; })) << hello_first;
  }
  g_variant_unref(data);
  EXPECT_TRUE(received.empty());
}

}  // namespace
}  // namespace orvik::platform::gtk
