#pragma once
// The resource tables of the application: one per web view, one per window and one for the
// application. A web view's or window's table goes when the registry records its closing, and
// with it the table's hold on every object it kept.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "host/host_registry.hpp"
#include "host/resource_table.hpp"

namespace orvik::host {

class ResourceTables final : public CloseObserver {
 public:
  explicit ResourceTables(RandomFill random);

  // The table of a web view or window by label, made on first use.
  [[nodiscard]] std::shared_ptr<ResourceTable> webview(std::string_view label);
  [[nodiscard]] std::shared_ptr<ResourceTable> window(std::string_view label);
  [[nodiscard]] ResourceTable& application() { return application_; }

  // Releases `rid` from the caller's web view table, else its window's, else the application's;
  // each table is locked only while it is searched. Fails with the invalid-id text when no table
  // holds it. The object is dropped after every lock is released.
  Status close(std::string_view webview_label, std::string_view window_label, ResourceId rid);

  // CloseObserver
  void webview_closed(const WebviewEntry& webview) override;
  void window_closed(const WindowEntry& window) override;

 private:
  using Tables = std::map<std::string, std::shared_ptr<ResourceTable>, std::less<>>;
  std::shared_ptr<ResourceTable> table(Tables& tables, std::string_view label);
  std::shared_ptr<ResourceTable> existing(const Tables& tables, std::string_view label) const;
  void drop(Tables& tables, const std::string& label);

  RandomFill random_;
  mutable std::mutex mutex_;  // guards the two maps, never held while a table is locked
  Tables webviews_;
  Tables windows_;
  ResourceTable application_;
};

}  // namespace orvik::host
