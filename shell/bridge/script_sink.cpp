#include "bridge/script_sink.hpp"

namespace orvik::bridge {

ScriptSink::ScriptSink(std::string webview_label, Post post)
    : state_(std::make_shared<State>()), post_(std::move(post)) {
  state_->label = std::move(webview_label);
}

std::shared_ptr<ScriptSink> ScriptSink::redirected(Post post) const {
  return std::shared_ptr<ScriptSink>(new ScriptSink(state_, std::move(post)));
}

bool ScriptSink::is_open() const {
  std::lock_guard lock(state_->mutex);
  return state_->open;
}

Status ScriptSink::evaluate(std::string script) const {
  // Held while handing on, so that close() waits for a script already on its way.
  std::lock_guard lock(state_->mutex);
  if (!state_->open) return Failure{"webview `" + state_->label + "` is closed"};
  post_(std::move(script));
  return {};
}

void ScriptSink::close() {
  std::lock_guard lock(state_->mutex);
  state_->open = false;
}

}  // namespace orvik::bridge
