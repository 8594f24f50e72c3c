#pragma once
// A simulated menu: the tree lives in the face; this records where the menu shows and what its
// predefined items did, and lets a test activate an item as the user would.

#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "platform/menu.hpp"

namespace orvik::platform {

class HeadlessMenu final : public Menu {
 public:
  struct Popup {
    std::optional<web::WindowId> window;
    std::optional<web::Position> at;
  };
  struct Performed {
    PredefinedAction action;
    web::WindowId window;
    std::optional<AboutBox> about;  // the box an About item showed
  };

  // `window_exists` tells whether a window is live; `gone` runs when the menu goes.
  HeadlessMenu(const UiThread& ui_thread, MenuId id, MenuSpec spec, MenuDelegate& delegate,
               std::function<bool(web::WindowId)> window_exists, std::function<void(HeadlessMenu&)> gone)
      : Menu(ui_thread, id, std::move(spec), delegate), window_exists_(std::move(window_exists)), gone_(std::move(gone)) {}
  ~HeadlessMenu() override { gone_(*this); }

  const std::set<web::WindowId>& bars() const { return bars_; }
  const std::vector<Popup>& popups() const { return popups_; }
  const std::vector<Performed>& performed() const { return performed_; }
  std::size_t rebuilds() const { return rebuilds_; }
  // The user picks the item with `key` in the menu over `window`; a disabled or unknown item
  // reports nothing, as on a real menu.
  void activate(std::uint64_t key, web::WindowId window) { report_activation(key, window); }

 private:
  void do_replace() override { ++rebuilds_; }
  Status do_show_as_bar(web::WindowId window) override {
    if (!window_exists_(window)) return Failure{"no such window"};
    bars_.insert(window);
    return {};
  }
  void do_remove_bar(web::WindowId window) override { bars_.erase(window); }
  Status do_popup(std::optional<web::WindowId> window, std::optional<web::Position> at) override {
    if (window && !window_exists_(*window)) return Failure{"no such window"};
    popups_.push_back({window, at});
    return {};
  }
  void do_perform(const MenuItem& item, web::WindowId window) override {
    std::optional<AboutBox> about;
    if (item.predefined == PredefinedAction::about) about = about_box(item.about.value_or(AboutMetadata{}));
    performed_.push_back({item.predefined, window, std::move(about)});
  }

  std::function<bool(web::WindowId)> window_exists_;
  std::function<void(HeadlessMenu&)> gone_;
  std::set<web::WindowId> bars_;
  std::vector<Popup> popups_;
  std::vector<Performed> performed_;
  std::size_t rebuilds_ = 0;
};

}  // namespace orvik::platform
