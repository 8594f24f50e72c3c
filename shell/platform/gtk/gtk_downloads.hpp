#pragma once
// Downloads started by a page (a link with `download`, an attachment, a type the engine cannot
// show): saved in the user's Downloads folder under a cleaned, unique name, shown in the view's
// download bar while they run, and never left half written when they fail or are cancelled. A page
// that downloads by itself gets its first file; for more it needs a key or button press of its
// user for each, or the user's answer to one question (ORVIK_TEST_PERMISSION_ANSWER answers it in
// tests).

#include <webkit2/webkit2.h>

#include <vector>

#include "platform/browsing/page_gestures.hpp"

namespace orvik::platform::gtk {

class Downloads {
 public:
  Downloads() = default;
  // Cancels what still runs and removes its partial files.
  ~Downloads();
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;

  void attach_context(WebKitWebContext* context);
  // Turns attachments and unshowable responses of the view into downloads, and cancels the
  // view's downloads when it goes.
  void attach_webview(WebKitWebView* view);

  struct Running;
  struct PageState;

 private:
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data);
  static PageState* page_state(WebKitWebView* view);
  browsing::DownloadVerdict judge(WebKitWebView* view);
  void ask_several(WebKitWebView* view);
  void answered(WebKitWebView* view, bool allow);

  static void on_started(WebKitWebContext*, WebKitDownload* download, gpointer data);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data);
  static void on_view_destroyed(GtkWidget* view, gpointer data);
  void forget(Running* running);
  void abandon(Running* running);

  std::vector<Running*> running_;
};

}  // namespace orvik::platform::gtk
