/*
 * Wraps a JavaScriptCore context. The constructor creates it and runs the environment script, and
 * the destructor releases it. `run` evaluates code, turns any uncaught exception into a test
 * failure, then clears the exception so later runs start fresh.
 */
#include "script_page.hpp"

#include <gtest/gtest.h>

namespace orvik::test_support {

ScriptPage::ScriptPage(std::string_view environment) : context_(jsc_context_new()) { run(environment); }

ScriptPage::~ScriptPage() { g_object_unref(context_); }

std::string ScriptPage::run(std::string_view code) {
  JSCValue* value = jsc_context_evaluate(context_, code.data(), static_cast<gssize>(code.size()));
  if (JSCException* exception = jsc_context_get_exception(context_)) {
    char* text = jsc_exception_to_string(exception);
    ADD_FAILURE() << "script threw: " << text << "\n in: " << code.substr(0, 300);
    g_free(text);
    jsc_context_clear_exception(context_);
  }
  char* text = jsc_value_to_string(value);
  std::string result = text != nullptr ? text : "";
  g_free(text);
  g_object_unref(value);
  return result;
}

}  // namespace orvik::test_support
