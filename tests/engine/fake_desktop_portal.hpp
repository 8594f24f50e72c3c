#pragma once
// A session bus of the test's own with a desktop portal that answers the appearance settings, so
// that a test can change the desktop's colour scheme under a running client.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace orvik::engine_test {

class FakeDesktopPortal {
 public:
  // Starts the bus and serves the portal with `colour_scheme` (0 none, 1 dark, 2 light).
  explicit FakeDesktopPortal(std::uint32_t colour_scheme);
  ~FakeDesktopPortal();
  FakeDesktopPortal(const FakeDesktopPortal&) = delete;
  FakeDesktopPortal& operator=(const FakeDesktopPortal&) = delete;

  // The value for DBUS_SESSION_BUS_ADDRESS.
  const std::string& address() const { return address_; }
  // Changes the scheme and announces it as the portal does.
  void set_colour_scheme(std::uint32_t colour_scheme);

 private:
  struct Service;

  std::filesystem::path folder_;
  std::string address_;
  pid_t bus_ = -1;
  std::unique_ptr<Service> service_;
};

}  // namespace orvik::engine_test
