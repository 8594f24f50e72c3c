#pragma once
// The script that hands a value to a page-side callback function:
// "window.__ORVIK_INTERNALS__.runCallback(ID, VALUE)". Backends that hand a document only scripts
// run it for a `CallbackDelivery`; the bridge builds the scripts of channels and events with it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvik::web {

// A JSON object or array longer than this many bytes is handed to the page as a JSON.parse call
// on a string literal, which engines read faster than a large object literal.
inline constexpr std::size_t callback_wrap_threshold = 10240;
// A wrapped text of this many bytes or more would exceed the engines' string length limit, so the
// plain JSON text is used instead.
inline constexpr std::size_t callback_wrap_limit = (std::size_t{1} << 30) - 2;

// `json_text` must be one complete JSON value without white space around it (unchecked). A text
// longer than `callback_wrap_threshold` bytes that begins with "{" or "[" is wrapped as
// JSON.parse('…'), with "\" and "'" escaped and line breaks written as escapes, unless the
// wrapped form would reach `callback_wrap_limit` bytes.
[[nodiscard]] std::string callback_script(std::uint32_t id, std::string_view json_text);

// The same template filled with a ready script fragment, unchecked and never wrapped.
[[nodiscard]] std::string plain_callback_script(std::uint32_t id, std::string_view fragment);

}  // namespace orvik::web
