/*
 * Stores permission answers in a JSON object keyed by origin, each holding an object that maps
 * permission keys to "allow" or "block", and builds the prompt's wording. Every look-up rereads
 * the file through read_json_object and every change rewrites it whole through write_json_object,
 * so no answers are cached in memory.
 */
#include "platform/browsing/permission_answers.hpp"

#include "platform/browsing/atomic_file.hpp"

namespace orvik::platform::browsing {

namespace {

constexpr std::string_view allow_text = "allow";
constexpr std::string_view block_text = "block";

std::optional<PermissionAnswer> answer_of(const boost::json::value* value) {
  // Any value other than those two strings, including a missing key, counts as unanswered.
  if (!value || !value->is_string()) return std::nullopt;
  if (value->as_string() == allow_text) return PermissionAnswer::allow;
  if (value->as_string() == block_text) return PermissionAnswer::block;
  return std::nullopt;
}

}  // namespace

std::string_view permission_key(Permission permission) {
  switch (permission) {
    case Permission::notifications: return "notifications";
    case Permission::camera: return "camera";
    case Permission::microphone: return "microphone";
    case Permission::geolocation: return "geolocation";
    case Permission::clipboard_read: return "clipboard-read";
    case Permission::media_key_system: return "media-key-system";
  }
  // Reached only for values outside the enum's named members.
  return "unknown";
}

std::string_view permission_purpose(Permission permission) {
  switch (permission) {
    case Permission::notifications: return "show notifications";
    case Permission::camera: return "use your camera";
    case Permission::microphone: return "use your microphone";
    case Permission::geolocation: return "know your location";
    case Permission::clipboard_read: return "see text and images copied to the clipboard";
    case Permission::media_key_system: return "play protected media";
  }
  return "do something";
}

std::string permission_question(std::string_view origin, const std::vector<Permission>& permissions) {
  std::string question = std::string(origin) + " wants to ";
  for (std::size_t i = 0; i < permissions.size(); ++i) {
    // Commas go between items and "and" before the last: camera, microphone, geolocation gives "…
    // wants to use your camera, use your microphone and know your location."
    if (i > 0) question += i + 1 == permissions.size() ? " and " : ", ";
    question += permission_purpose(permissions[i]);
  }
  return question + ".";
}

std::optional<PermissionAnswer> PermissionAnswers::find(std::string_view origin, Permission permission) const {
  const auto answers = read_json_object(file_);
  const auto* site = answers.if_contains(origin);
  if (!site || !site->is_object()) return std::nullopt;
  return answer_of(site->as_object().if_contains(permission_key(permission)));
}

std::optional<PermissionAnswer> PermissionAnswers::find_all(std::string_view origin,
                                                            const std::vector<Permission>& permissions) const {
  std::optional<PermissionAnswer> common;
  for (Permission permission : permissions) {
    auto answer = find(origin, permission);
    // Any unanswered permission, or one answered unlike those before it, gives nothing; an empty
    // list also gives nothing, since common is never set.
    if (!answer || (common && common != answer)) return std::nullopt;
    common = answer;
  }
  return common;
}

Status PermissionAnswers::remember(std::string_view origin, const std::vector<Permission>& permissions,
                                   PermissionAnswer answer) {
  auto answers = read_json_object(file_);
  auto& site = answers[origin];
  // A site entry that is not an object is replaced; other origins are written back unchanged, and
  // when the file could not be read the rewrite holds only this site.
  if (!site.is_object()) site = boost::json::object{};
  for (Permission permission : permissions) {
    site.as_object()[permission_key(permission)] = answer == PermissionAnswer::allow ? allow_text : block_text;
  }
  return write_json_object(file_, answers);
}

std::vector<std::string> PermissionAnswers::origins(Permission permission, PermissionAnswer answer) const {
  std::vector<std::string> found;
  // Entries that are not objects, or that lack a valid answer for this permission, are skipped.
  for (const auto& [origin, site] : read_json_object(file_)) {
    if (site.is_object() && answer_of(site.as_object().if_contains(permission_key(permission))) == answer) {
      found.emplace_back(origin);
    }
  }
  return found;
}

}  // namespace orvik::platform::browsing
