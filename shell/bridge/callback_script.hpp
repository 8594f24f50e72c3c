#pragma once
// The script that hands a value to a page-side callback function:
// "window.__ORVIK_INTERNALS__.runCallback(ID, VALUE)" (built by web/callback_script), and the
// same value as data for backends that hand it over without a script. Used by the posting road,
// channels and events.

#include <cstddef>
#include <string>
#include <string_view>

#include "bridge/call.hpp"
#include "support/result.hpp"
#include "web/callback_script.hpp"
#include "web/document.hpp"

namespace orvik::bridge {

using web::callback_wrap_limit;
using web::callback_wrap_threshold;

// The value of `json_text` for the callback `id` as data, which a backend hands to the page's
// callback (as itself, or as the script `web::callback_script` makes of it). `json_text` must be
// one complete JSON value (white space around it is dropped); otherwise this fails with the JSON
// reader's message.
[[nodiscard]] Result<web::CallbackDelivery> callback_delivery(CallbackId id, std::string_view json_text);

// The same template filled with a ready script fragment, unchecked and never wrapped.
[[nodiscard]] std::string plain_callback_script(CallbackId id, std::string_view fragment);

// A script that evaluates to a function taking a Uint8Array and handing its bytes, as an array of
// numbers, to the callback `id`: bytes that travel as data arrive as the callback script with a
// JSON array of numbers would deliver them.
[[nodiscard]] std::string bytes_as_array_callback_function(CallbackId id);

// Bytes as a JSON array of numbers 0 to 255.
[[nodiscard]] std::string bytes_as_json_array(std::string_view bytes);

}  // namespace orvik::bridge
