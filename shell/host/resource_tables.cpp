/*
 * Keeps one resource table per web view label and one per window label, each made on first use,
 * plus one application table built from the same random source. close() looks for an id in the web
 * view's table first, then the window's, then the application's, so the narrowest table that holds
 * it releases it. The CloseObserver callbacks take a closed view's or window's table out of its
 * map; a caller still holding that shared_ptr keeps the table alive until it lets go.
 */
#include "host/resource_tables.hpp"

namespace orvik::host {

ResourceTables::ResourceTables(RandomFill random) : random_(random), application_(std::move(random)) {}

std::shared_ptr<ResourceTable> ResourceTables::webview(std::string_view label) { return table(webviews_, label); }

std::shared_ptr<ResourceTable> ResourceTables::window(std::string_view label) { return table(windows_, label); }

Status ResourceTables::close(std::string_view webview_label, std::string_view window_label, ResourceId rid) {
  std::shared_ptr<Resource> released;
  if (auto table = existing(webviews_, webview_label)) released = table->remove(rid);
  if (!released) {
    if (auto table = existing(windows_, window_label)) released = table->remove(rid);
  }
  if (!released) released = application_.remove(rid);
  if (!released) return Failure{invalid_resource_text(rid)};
  return {};
}

void ResourceTables::webview_closed(const WebviewEntry& webview) { drop(webviews_, webview.label); }

void ResourceTables::window_closed(const WindowEntry& window) { drop(windows_, window.label); }

std::shared_ptr<ResourceTable> ResourceTables::table(Tables& tables, std::string_view label) {
  std::lock_guard lock(mutex_);
  auto found = tables.find(label);
  if (found == tables.end()) {
    // The find and the emplace happen under one lock, so two callers asking for the same new label
    // get the same table.
    found = tables.emplace(std::string(label), std::make_shared<ResourceTable>(random_)).first;
  }
  return found->second;
}

std::shared_ptr<ResourceTable> ResourceTables::existing(const Tables& tables, std::string_view label) const {
  std::lock_guard lock(mutex_);
  auto found = tables.find(label);
  return found == tables.end() ? nullptr : found->second;
}

void ResourceTables::drop(Tables& tables, const std::string& label) {
  std::shared_ptr<ResourceTable> gone;
  {
    std::lock_guard lock(mutex_);
    auto found = tables.find(label);
    if (found == tables.end()) return;
    gone = std::move(found->second);
    tables.erase(found);
  }
  // The objects go here, outside the lock, unless a command still holds the table.
}

}  // namespace orvik::host
