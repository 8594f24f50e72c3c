/*
 * Simulates a web view's frames and documents and records what the shell delivers to them. Each
 * frame holds one current document, whose token comes from a counter supplied by the platform.
 * navigate swaps in a new document and reports the old one gone; remove_frame drops a child frame
 * and reports its document the same way. do_deliver accepts a delivery only when it names a
 * frame's current document. It turns every delivery kind into script text in evaluated_scripts or
 * frame_scripts, and otherwise counts the delivery as dropped.
 */
#include "platform/headless/headless_webview.hpp"

#include <algorithm>
#include <variant>

#include "support/overloaded.hpp"
#include "web/callback_script.hpp"

namespace orvik::platform {
namespace {

// Each byte is cast to unsigned char so values above 127 print as positive numbers; the bytes 0x01
// and 0xFF give "[1,255]".
std::string bytes_as_numbers(std::string_view bytes) {
  std::string text = "[";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0) text += ',';
    text += std::to_string(static_cast<unsigned char>(bytes[i]));
  }
  return text + "]";
}

std::string as_script(web::DocumentDelivery delivery) {
  if (auto* script = std::get_if<web::ScriptDelivery>(&delivery)) return std::move(script->script);
  if (auto* value = std::get_if<web::CallbackDelivery>(&delivery)) return web::callback_script(value->callback, value->json);
  const auto& bytes = std::get<web::BytesDelivery>(delivery);
  // Function f with bytes 1 and 2 gives "(f)(new Uint8Array([1,2]))".
  return "(" + bytes.function + ")(new Uint8Array(" + bytes_as_numbers(bytes.bytes) + "))";
}

constexpr web::FrameId main_frame_id = 1;

}  // namespace

HeadlessWebview::HeadlessWebview(const UiThread& ui_thread, web::WebviewId id, web::WindowId window, WebviewOptions options_in,
                                 WebviewDelegate& delegate, std::string first_url,
                                 std::function<std::uint64_t()> next_token)
    : WebView(ui_thread, id, window, options_in.label, delegate),
      options(std::move(options_in)),
      next_token_(std::move(next_token)),
      bounds_(options.bounds) {
  // The main frame always has id 1, and its first document draws the counter's next token.
  frames.push_back(Frame{main_frame_id, web::DocumentId{main_frame_id, next_token_()}, std::move(first_url)});
}

void HeadlessWebview::post_message(PostedMessage message) {
  // Token 0 names no document, so the message is attributed to the main frame's current document.
  if (message.document.token == 0) {
    message.document = main_frame().document;
    message.main_frame = true;
  }
  delegate().message_posted(id(), std::move(message));
}

web::DocumentId HeadlessWebview::navigate(web::FrameId frame_id, std::string url) {
  auto frame = std::ranges::find(frames, frame_id, &Frame::id);
  if (frame == frames.end()) return {};
  const web::DocumentId gone = frame->document;
  frame->document = web::DocumentId{frame_id, next_token_()};
  frame->url = std::move(url);
  const web::DocumentId current = frame->document;
  // The delegate is told only after the frame holds its new document, so a listener that reads the
  // frame sees the state after navigation.
  delegate().document_gone(id(), gone);
  return current;
}

web::DocumentId HeadlessWebview::add_child_frame(std::string url) {
  // Ids follow from the count of frames, so with only the main frame present the first child gets
  // id 2.
  const web::FrameId frame = main_frame_id + frames.size();
  frames.push_back(Frame{frame, web::DocumentId{frame, next_token_()}, std::move(url)});
  return frames.back().document;
}

void HeadlessWebview::remove_frame(web::FrameId frame_id) {
  auto frame = std::ranges::find(frames, frame_id, &Frame::id);
  // The main frame is never removed, which keeps main_frame() and frames.front() valid.
  if (frame == frames.end() || frame == frames.begin()) return;
  const web::DocumentId gone = frame->document;
  frames.erase(frame);
  delegate().document_gone(id(), gone);
}

void HeadlessWebview::do_deliver(web::DocumentId document, web::DocumentDelivery delivery) {
  auto frame = std::ranges::find(frames, document.frame, &Frame::id);
  // A delivery whose document token no longer matches the frame's current document was meant for a
  // page that has gone.
  if (frame == frames.end() || frame->document != document) {
    ++dropped_deliveries;
    return;
  }
  // The main frame's scripts and child frames' scripts go to separate records.
  if (frame == frames.begin()) {
    evaluated_scripts.push_back(as_script(std::move(delivery)));
  } else {
    frame_scripts.emplace_back(frame->id, as_script(std::move(delivery)));
  }
}

std::optional<DocumentInfo> HeadlessWebview::do_main_document() const {
  return DocumentInfo{main_frame().document, main_frame().url};
}

void HeadlessWebview::do_apply(const WebviewChange& change) {
  std::visit(Overloaded{
                 [&](const webview_change::Visible& shown) { visible = shown.visible; },
                 [&](const webview_change::Focus&) { focused = true; },
                 [&](const webview_change::Zoom& zoomed) { zoom = zoomed.factor; },
                 [&](const webview_change::BackgroundColor& color) { background_color = color.color; },
                 [&](const webview_change::Print&) { ++print_dialogs; },
                 [&](const webview_change::ClearBrowsingData&) { ++data_clearings; },
             },
             change);
}

}  // namespace orvik::platform
