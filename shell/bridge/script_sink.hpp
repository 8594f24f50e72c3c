#pragma once
// Where the scripts of one web view go: channels and replies hand a script to the sink from any
// thread, and the sink passes it on to the web view's UI thread, in the order handed in. Once the
// web view is closed, the sink refuses every script, so nothing reaches a web view (or a
// platform) that is gone.

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "support/result.hpp"

namespace orvik::bridge {

class ScriptSink {
 public:
  // Queues a script for evaluation on the UI thread (it must not wait for the evaluation).
  using Post = std::function<void(std::string script)>;

  ScriptSink(std::string webview_label, Post post);

  // A sink for the same web view whose scripts travel another way (to one frame of its page, for
  // instance); it opens and closes with this one.
  [[nodiscard]] std::shared_ptr<ScriptSink> redirected(Post post) const;

  [[nodiscard]] const std::string& webview_label() const { return state_->label; }
  [[nodiscard]] bool is_open() const;

  // Hands `script` on, or fails when the web view is closed. Any thread.
  Status evaluate(std::string script) const;

  // Marks the web view closed. When this returns, no script is handed on any more.
  void close();

 private:
  struct State {
    std::string label;
    mutable std::mutex mutex;
    bool open = true;
  };
  ScriptSink(std::shared_ptr<State> state, Post post) : state_(std::move(state)), post_(std::move(post)) {}

  std::shared_ptr<State> state_;
  Post post_;
};

using ScriptSinkPtr = std::shared_ptr<const ScriptSink>;

}  // namespace orvik::bridge
