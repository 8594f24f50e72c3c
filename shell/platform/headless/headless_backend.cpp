#include "platform/headless/headless_platform.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <variant>

namespace orvik::platform {

namespace {

// Answers land in a shared slot that the waiting test reads.
class RecordingResponder final : public SchemeResponder {
 public:
  void respond(HttpResponse response) override {
    if (!answer) answer = std::move(response);
  }
  std::optional<HttpResponse> answer;
};

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::string bytes_as_numbers(std::string_view bytes) {
  std::string text = "[";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0) text += ',';
    text += std::to_string(static_cast<unsigned char>(bytes[i]));
  }
  return text + "]";
}

std::string as_script(DocumentDelivery delivery) {
  if (auto* script = std::get_if<ScriptDelivery>(&delivery)) return std::move(script->script);
  const auto& bytes = std::get<BytesDelivery>(delivery);
  return "(" + bytes.function + ")(new Uint8Array(" + bytes_as_numbers(bytes.bytes) + "))";
}

constexpr FrameId main_frame_id = 1;

}  // namespace

HeadlessPlatform::HeadlessPlatform(Settings settings)
    : Platform(*settings.flavour), settings_(std::move(settings)) {
  // Tests drive the headless loop from the thread that made it.
  bind_ui_thread();
}

std::vector<WindowId> HeadlessPlatform::window_ids() const {
  std::vector<WindowId> ids;
  for (const auto& [id, window] : windows_) ids.push_back(id);
  return ids;
}

std::size_t HeadlessPlatform::queued_tasks() const {
  std::lock_guard lock(queue_mutex_);
  return queue_.size();
}

const HeadlessPlatform::Window* HeadlessPlatform::window(WindowId id) const {
  auto found = windows_.find(id);
  return found == windows_.end() ? nullptr : &found->second;
}

const HeadlessPlatform::Window* HeadlessPlatform::window_by_label(std::string_view label) const {
  for (const auto& [id, window] : windows_) {
    if (window.entry.label == label) return &window;
  }
  return nullptr;
}

HeadlessPlatform::Webview* HeadlessPlatform::webview(WebviewId id) {
  auto found = webviews_.find(id);
  return found == webviews_.end() ? nullptr : &found->second;
}

bool HeadlessPlatform::run_one_task(std::chrono::milliseconds wait) {
  std::function<void()> task;
  {
    std::unique_lock lock(queue_mutex_);
    if (queue_.empty() && wait.count() > 0) {
      queue_changed_.wait_for(lock, wait, [this] { return !queue_.empty(); });
    }
    if (queue_.empty()) return false;
    task = std::move(queue_.front());
    queue_.pop_front();
  }
  task();
  return true;
}

void HeadlessPlatform::run_until_idle() {
  while (run_one_task(std::chrono::milliseconds(0))) {
  }
}

bool HeadlessPlatform::pump_until(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + settings_.idle_timeout;
  while (!done()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    run_one_task(std::min(left, std::chrono::milliseconds(50)));
  }
  return true;
}

const SchemeHandler* HeadlessPlatform::handler_for(const Webview& view, std::string_view uri) const {
  for (const auto& scheme : view.options.schemes) {
    if (flavour().is_windows()) {
      for (std::string_view transport : {"http://", "https://"}) {
        if (starts_with(uri, std::string(transport) + scheme.name + ".")) return &scheme.handler;
      }
    } else if (starts_with(uri, scheme.name + ":")) {
      return &scheme.handler;
    }
  }
  return nullptr;
}

std::optional<HttpResponse> HeadlessPlatform::send_scheme_request(WebviewId id, HttpRequest request) {
  auto* view = webview(id);
  if (!view) return std::nullopt;
  const auto* handler = handler_for(*view, request.uri);
  if (!handler) return std::nullopt;
  auto responder = std::make_shared<RecordingResponder>();
  // As the engine does: only a scheme that takes calls gets the body.
  for (const auto& scheme : view->options.schemes) {
    if (&scheme.handler == handler && !scheme.reads_body) request.body.clear();
  }
  (*handler)(id, std::move(request), responder);
  // Done once answered, or once nobody but this function holds the responder any more (the
  // request was dropped without an answer).
  pump_until([&] { return responder->answer.has_value() || responder.use_count() == 1; });
  return responder->answer;
}

void HeadlessPlatform::post_message(WebviewId id, PostedMessage message) {
  auto* view = webview(id);
  if (!view || !view->options.on_message) return;
  if (message.document.token == 0) {
    message.document = view->main_frame().document;
    message.main_frame = true;
  }
  view->options.on_message(id, std::move(message));
}

DocumentId HeadlessPlatform::new_document(FrameId frame) { return DocumentId{frame, next_token_++}; }

DocumentId HeadlessPlatform::navigate(WebviewId id, FrameId frame_id, std::string url) {
  auto* view = webview(id);
  if (!view) return {};
  auto frame = std::ranges::find(view->frames, frame_id, &Frame::id);
  if (frame == view->frames.end()) return {};
  const DocumentId gone = frame->document;
  frame->document = new_document(frame_id);
  frame->url = std::move(url);
  const DocumentId current = frame->document;
  if (view->options.on_document_gone) view->options.on_document_gone(id, gone);
  return current;
}

DocumentId HeadlessPlatform::add_child_frame(WebviewId id, std::string url) {
  auto* view = webview(id);
  if (!view) return {};
  const FrameId frame = main_frame_id + view->frames.size();
  view->frames.push_back(Frame{frame, new_document(frame), std::move(url)});
  return view->frames.back().document;
}

void HeadlessPlatform::remove_frame(WebviewId id, FrameId frame_id) {
  auto* view = webview(id);
  if (!view) return;
  auto frame = std::ranges::find(view->frames, frame_id, &Frame::id);
  if (frame == view->frames.end() || frame == view->frames.begin()) return;
  const DocumentId gone = frame->document;
  view->frames.erase(frame);
  if (view->options.on_document_gone) view->options.on_document_gone(id, gone);
}

void HeadlessPlatform::request_close(WindowId window) {
  post_to_ui([this, window] {
    if (windows_.contains(window)) raise_window_event(window, WindowEvent::close_requested);
  });
}

Status HeadlessPlatform::do_create_event_loop() {
  if (settings_.event_loop_failure) return Failure{*settings_.event_loop_failure};
  return {};
}

int HeadlessPlatform::do_run(std::function<void()> on_ready) {
  exit_code_.reset();
  post_to_ui(std::move(on_ready));
  while (!exit_code_) {
    if (!run_one_task(settings_.idle_timeout)) return -1;  // nothing happened for too long
  }
  return *exit_code_;
}

void HeadlessPlatform::do_exit(int code) {
  exit_code_ = code;
}

void HeadlessPlatform::do_post_to_ui(std::function<void()> task) {
  {
    std::lock_guard lock(queue_mutex_);
    queue_.push_back(std::move(task));
  }
  queue_changed_.notify_all();
}

Result<WindowId> HeadlessPlatform::do_create_window(const config::WindowEntry& entry,
                                                    const std::optional<RgbaImage>& icon) {
  const WindowId id{next_id_++};
  windows_.emplace(id, Window{id, entry, icon, {}});
  return id;
}

Result<WebviewId> HeadlessPlatform::do_create_webview(WindowId window, WebviewOptions options) {
  auto host = windows_.find(window);
  if (host == windows_.end()) return Failure{"window not found"};
  const WebviewId id{next_id_++};
  host->second.webviews.push_back(id);
  std::string url = options.start_url;
  webviews_.emplace(id, Webview{id, window, std::move(options), {Frame{main_frame_id, new_document(main_frame_id), std::move(url)}}, {}, {}, 0});
  return id;
}

std::optional<WebviewId> HeadlessPlatform::open_window_from_page(WebviewId opener, const std::string& opener_url,
                                                                const std::string& target_url) {
  auto* view = webview(opener);
  if (!view) return std::nullopt;
  const auto route = browsing::route_new_window(target_url, opener_url, view->options.popup_site_url);
  if (route == browsing::NewWindowRoute::dropped) return std::nullopt;
  const bool in_client = route == browsing::NewWindowRoute::in_client;
  if (!popup_limiter_.admit(browsing::PopupLimiter::Clock::now(), in_client ? popup_windows_ : 0)) return std::nullopt;
  if (!in_client) {
    external_opens_.push_back(target_url);
    return std::nullopt;
  }
  WebviewOptions options = view->options;
  options.start_url.clear();
  const WindowId window{next_id_++};
  windows_.emplace(window, Window{window, config::WindowEntry{}, std::nullopt, {}});
  const WebviewId id{next_id_++};
  windows_[window].webviews.push_back(id);
  auto on_related = options.on_related_webview;
  std::string url = target_url;
  webviews_.emplace(id, Webview{id, window, std::move(options), {Frame{main_frame_id, new_document(main_frame_id), std::move(url)}}, {}, {}, 0});
  ++popup_windows_;
  if (on_related) on_related(opener, id);
  return id;
}

void HeadlessPlatform::do_destroy_window(WindowId window) {
  auto found = windows_.find(window);
  if (found == windows_.end()) return;
  for (WebviewId id : found->second.webviews) webviews_.erase(id);
  windows_.erase(found);
  raise_window_event(window, WindowEvent::destroyed);
}

void HeadlessPlatform::do_deliver(WebviewId id, DocumentId document, DocumentDelivery delivery) {
  auto* view = webview(id);
  if (!view) return;
  auto frame = std::ranges::find(view->frames, document.frame, &Frame::id);
  if (frame == view->frames.end() || frame->document != document) {
    ++view->dropped_deliveries;
    return;
  }
  if (frame == view->frames.begin()) {
    view->evaluated_scripts.push_back(as_script(std::move(delivery)));
  } else {
    view->frame_scripts.emplace_back(frame->id, as_script(std::move(delivery)));
  }
}

std::optional<DocumentInfo> HeadlessPlatform::do_main_document(WebviewId id) const {
  auto found = webviews_.find(id);
  if (found == webviews_.end()) return std::nullopt;
  return DocumentInfo{found->second.main_frame().document, found->second.main_frame().url};
}

void HeadlessPlatform::do_fill_random(std::span<std::uint8_t> bytes) const {
  if (settings_.random) {
    settings_.random(bytes);
    return;
  }
  // splitmix64: deterministic, so headless runs repeat exactly.
  std::lock_guard lock(random_mutex_);
  for (std::size_t i = 0; i < bytes.size(); i += 8) {
    std::uint64_t z = (random_state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    std::memcpy(bytes.data() + i, &z, std::min<std::size_t>(8, bytes.size() - i));
  }
}

Result<std::filesystem::path> HeadlessPlatform::do_user_data_dir() const {
  return settings_.user_data_dir;
}

std::optional<RgbaImage> HeadlessPlatform::do_default_window_icon() const {
  return settings_.default_window_icon;
}

}  // namespace orvik::platform
