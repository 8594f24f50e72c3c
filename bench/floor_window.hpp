#pragma once
// The window every floor program shows: the least a WebKitGTK program does to put one web view
// on screen, the same size as the client's window `main`, with its own data folder and the
// page's console on standard output (the harnesses read the page's figures there).

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace orvik::bench {

// A web context whose data and cache live in `data_dir`, as the client keeps them in its own.
WebKitWebContext* floor_context(const char* data_dir);

// Shows the floor window holding a web view of `context` (and `content`, when given); closing
// it quits the main loop. The caller loads the page and runs gtk_main().
WebKitWebView* show_floor_window(WebKitWebContext* context, WebKitUserContentManager* content = nullptr);

// Answers a custom-scheme request at once with `body` (not copied) as `type`, readable by any
// page, as the client's schemes answer.
void answer_from_memory(WebKitURISchemeRequest* request, GBytes* body, const char* type);

}  // namespace orvik::bench
