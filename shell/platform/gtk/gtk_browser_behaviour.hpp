#pragma once
// What a browser window does for its user on top of showing pages: downloads, permission
// prompts, new windows, keyboard shortcuts and zoom, spell checking, and what a page may do only
// in answer to its user (printing, more than one download). The backend attaches each
// engine context and each web view once; everything else happens here.

#include <webkit2/webkit2.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gtk/gtk_downloads.hpp"
#include "platform/gtk/gtk_new_windows.hpp"

namespace orvik::platform::gtk {

class BrowserBehaviour {
 public:
  // `data_directory` is the client's data folder for the context; remembered answers and zoom
  // levels are kept there.
  void attach_context(WebKitWebContext* context, const std::filesystem::path& data_directory);
  // `local_schemes`: the client's own schemes, which web pages cannot navigate to.
  void attach_webview(WebKitWebView* view, const std::filesystem::path& data_directory,
                      std::vector<std::string> local_schemes, std::string popup_site_url,
                      CreateRelatedView create_related);

 private:
  Downloads downloads_;
  NewWindows new_windows_;
};

}  // namespace orvik::platform::gtk
