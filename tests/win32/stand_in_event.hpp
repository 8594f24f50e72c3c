#pragma once
// One event of the engine stand-in: the handlers the backend registered, by token. The generated
// stubs (EngineInterfaceStubs.cmake) give every add_X/remove_X pair of the engine's interfaces one
// of these; the stand-in fires it when it acts as the page.

#include "platform/win32/win32_com.hpp"

#include <cstdint>
#include <map>

namespace orvik::platform::win32::testing {

template <class Handler>
class StandInEvent {
 public:
  HRESULT add(Handler* handler, EventRegistrationToken* token) {
    if (handler == nullptr || token == nullptr) return E_INVALIDARG;
    if (FAILED(refusal)) return refusal;
    token->value = ++next_;
    handlers_[token->value] = ComPtr<Handler>::share(handler);
    return S_OK;
  }
  HRESULT remove(EventRegistrationToken token) {
    handlers_.erase(token.value);
    return S_OK;
  }
  // The handlers registered when it starts, in the order registered: a handler may take itself
  // (or another) off while it runs.
  template <class... Args>
  void fire(Args... args) {
    auto handlers = handlers_;
    for (auto& [token, handler] : handlers) handler->Invoke(args...);
  }
  std::size_t size() const { return handlers_.size(); }

  // What `add` answers instead of registering (the engine refusing a listener); S_OK: none.
  HRESULT refusal = S_OK;

 private:
  std::map<std::int64_t, ComPtr<Handler>> handlers_;
  std::int64_t next_ = 0;
};

}  // namespace orvik::platform::win32::testing
