#pragma once
// The user's Allow / Block answers to pages' permission requests, remembered per exact origin
// and permission in a small JSON file. Deleting the file forgets them all.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

namespace orvik::platform::browsing {

enum class Permission { notifications, camera, microphone, geolocation, clipboard_read, media_key_system };
enum class PermissionAnswer { allow, block };

// The key in the file ("notifications", "camera", …).
std::string_view permission_key(Permission permission);
// What the page asks to do, for the prompt ("show notifications", "use your camera", …).
std::string_view permission_purpose(Permission permission);
// The prompt's question, naming the origin and every permission asked at once.
std::string permission_question(std::string_view origin, const std::vector<Permission>& permissions);

class PermissionAnswers {
 public:
  explicit PermissionAnswers(std::filesystem::path file) : file_(std::move(file)) {}

  // The file is read on every look-up, so deleting it takes effect at once.
  std::optional<PermissionAnswer> find(std::string_view origin, Permission permission) const;
  // The one answer that covers every permission, when all of them were answered alike.
  std::optional<PermissionAnswer> find_all(std::string_view origin, const std::vector<Permission>& permissions) const;
  [[nodiscard]] Status remember(std::string_view origin, const std::vector<Permission>& permissions,
                                PermissionAnswer answer);
  // Every origin with that answer for that permission (to tell the engine at startup).
  std::vector<std::string> origins(Permission permission, PermissionAnswer answer) const;

  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
};

}  // namespace orvik::platform::browsing
