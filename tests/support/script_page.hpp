#pragma once
// A page for page-script tests: a JavaScriptCore context that starts with a fake environment (the
// browser objects a test needs, as plain script) and runs the page's scripts in it.

#include <jsc/jsc.h>

#include <string>
#include <string_view>

namespace orvik::test_support {

class ScriptPage {
 public:
  explicit ScriptPage(std::string_view environment);
  ~ScriptPage();
  ScriptPage(const ScriptPage&) = delete;
  ScriptPage& operator=(const ScriptPage&) = delete;

  // Evaluates `code` and returns its value as text; an uncaught exception fails the running test
  // (showing the start of the code) and the value is then whatever the engine returned.
  std::string run(std::string_view code);

 private:
  JSCContext* context_;
};

}  // namespace orvik::test_support
