#pragma once
// Handles of native windows and web views, and the identity of one document in a web view.
//
// A frame holds a sequence of documents over its life (every navigation makes a new one); calls,
// replies and event deliveries belong to a document, not to the frame that happens to hold it.
// Plain data: every layer may name these without seeing the platform interface.

#include <compare>
#include <cstdint>
#include <string>
#include <variant>

namespace orvik::web {

// A distinct integer type per kind of native object, so that a window handle cannot be passed
// where a web view is expected.
template <class Kind>
struct Handle {
  std::uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  friend auto operator<=>(const Handle&, const Handle&) = default;
};

using WindowId = Handle<struct WindowKind>;
using WebviewId = Handle<struct WebviewKind>;

// Names a frame of a web view's page (the engine's frame id).
using FrameId = std::uint64_t;

// One document: its frame and a token drawn at random when the document's script context was
// made. A document is current while its frame still holds that token.
struct DocumentId {
  FrameId frame = 0;
  std::uint64_t token = 0;
  friend auto operator<=>(const DocumentId&, const DocumentId&) = default;
};

// A document of a particular web view.
struct DocumentRef {
  WebviewId webview;
  DocumentId document;
  friend auto operator<=>(const DocumentRef&, const DocumentRef&) = default;
};

// What the native side hands to one document.
struct ScriptDelivery {  // a script run in the document's context
  std::string script;
};
struct CallbackDelivery {  // a JSON value handed to the page API's runCallback(callback, value)
  std::uint32_t callback = 0;
  std::string json;  // one complete JSON text, without white space around it
};
struct BytesDelivery {  // `function` (a script that evaluates to a function) called with the bytes as a Uint8Array
  std::string function;
  std::string bytes;
};
// A backend that hands a document only scripts runs web::callback_script for a CallbackDelivery.
using DocumentDelivery = std::variant<ScriptDelivery, CallbackDelivery, BytesDelivery>;

}  // namespace orvik::web
