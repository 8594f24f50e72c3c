#pragma once
// Permission requests of remote pages (notifications, camera, microphone, location, clipboard
// reading, protected media): answered from the remembered answers, else asked with a dialog over
// the window naming the origin and the permission (Allow / Block) and remembered. Local content
// and other schemes are refused without asking. Allowed web notifications show as desktop
// notifications; a click on one brings its window forward.
//
// ORVIK_TEST_PERMISSION_ANSWER ("allow" or "block") answers in place of the dialog, for tests.

#include <webkit2/webkit2.h>

#include <filesystem>

namespace orvik::platform::gtk {

inline constexpr const char* permission_answer_variable = "ORVIK_TEST_PERMISSION_ANSWER";

// Tells the engine the remembered notification answers, so pages see them before asking.
void load_notification_answers(WebKitWebContext* context, const std::filesystem::path& answers_file);
void attach_permission_prompts(WebKitWebView* view, const std::filesystem::path& answers_file);

}  // namespace orvik::platform::gtk
