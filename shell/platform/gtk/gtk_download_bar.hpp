#pragma once
// The small bar at the bottom of a web view that shows the page's downloads: a row per download
// with its name and progress and a Cancel button while it runs; once it has ended, how it ended,
// with a button that opens the folder holding the file. A row lives until the user hides it, the
// view goes, or newer rows push it out: the bar holds at most five, the oldest ended ones go first.

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <string>

namespace orvik::platform::gtk::download_bar {

// Adds a row to the bar of `view` and shows the bar; `cancel` runs when the user cancels.
GtkWidget* add_row(GtkWidget* view, const std::string& name, std::function<void()> cancel);
void show_progress(GtkWidget* row, double fraction);
void show_finished(GtkWidget* row, const std::filesystem::path& file);
void show_failed(GtkWidget* row, const std::string& reason);

}  // namespace orvik::platform::gtk::download_bar
