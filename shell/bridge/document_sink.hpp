#pragma once
// Where deliveries for one document go: replies, channel messages, event subscriptions and event
// deliveries. Every delivery travels one ordered path to its document only; once the document is
// gone (navigated away, frame removed, window closed) it is refused, and nothing reaches the
// document that took its place.

#include <string>

#include "web/document.hpp"
#include "support/result.hpp"

namespace orvik::bridge {

// The failure of a delivery to a document that is gone.
inline constexpr std::string_view document_gone_text = "failed to send message to the webview";

// What knows which documents are live and carries deliveries to them (the host registry).
class DocumentHost {
 public:
  virtual ~DocumentHost() = default;
  // Hands `delivery` to the document after everything made for it before; fails when the
  // document is gone. Any thread; no script and no caller code runs in place (on the UI thread
  // the delivery may go to the web view at once).
  [[nodiscard]] virtual Status deliver(const web::DocumentRef& document,
                                       web::DocumentDelivery delivery) const = 0;
  [[nodiscard]] virtual bool is_live(const web::DocumentRef& document) const = 0;
};

class DocumentSink {
 public:
  DocumentSink(const DocumentHost& host, web::DocumentRef document) : host_(&host), document_(document) {}

  [[nodiscard]] const web::DocumentRef& document() const { return document_; }
  [[nodiscard]] bool is_live() const { return host_->is_live(document_); }

  Status deliver(web::DocumentDelivery delivery) const { return host_->deliver(document_, std::move(delivery)); }
  Status evaluate(std::string script) const { return deliver(web::ScriptDelivery{std::move(script)}); }

 private:
  const DocumentHost* host_;
  web::DocumentRef document_;
};

}  // namespace orvik::bridge
