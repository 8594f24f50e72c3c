#pragma once
// Small tools for talking to the web engine's COM interfaces: an owning interface pointer, event
// and completion handlers made from functions, and the engine's text ownership rules.

#include "platform/win32/win32_compat.hpp"
#include <objbase.h>

#include <atomic>
#include <functional>
#include <string>
#include <utility>

namespace orvik::platform::win32 {

// Holds one reference to an interface.
template <class Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes a reference the caller already owns.
  static ComPtr adopt(Interface* raw) {
    ComPtr result;
    result.raw_ = raw;
    return result;
  }
  // Adds a reference of its own.
  static ComPtr share(Interface* raw) {
    if (raw != nullptr) raw->AddRef();
    return adopt(raw);
  }
  ComPtr(const ComPtr& other) : raw_(other.raw_) {
    if (raw_ != nullptr) raw_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : raw_(std::exchange(other.raw_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(raw_, other.raw_);
    return *this;
  }
  ~ComPtr() { reset(); }

  void reset() {
    if (auto* raw = std::exchange(raw_, nullptr)) raw->Release();
  }
  Interface* get() const { return raw_; }
  Interface* operator->() const { return raw_; }
  explicit operator bool() const { return raw_ != nullptr; }
  // For out parameters: drops what it held.
  Interface** put() {
    reset();
    return &raw_;
  }
  // Another interface of the same object, or an empty pointer when the object lacks it.
  template <class Other>
  ComPtr<Other> query(const IID& iid) const {
    ComPtr<Other> other;
    if (raw_ != nullptr && FAILED(raw_->QueryInterface(iid, reinterpret_cast<void**>(other.put())))) other.reset();
    return other;
  }

 private:
  Interface* raw_ = nullptr;
};

// COM objects end through Release, never through a pointer to their interface, whose destructor
// the interface leaves non-virtual on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// The IUnknown part of a COM object of ours that implements one interface, `Interface` with the
// identifier `iid` (MinGW cannot read identifiers off the interface type): it answers to both
// identities, starts with one reference (its maker's) and deletes itself with the last.
template <class Interface, const IID& iid>
class ComObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID wanted, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(wanted, IID_IUnknown) || IsEqualIID(wanted, iid)) {
      *out = static_cast<Interface*>(this);
      this->AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;

 private:
  std::atomic<ULONG> references_{1};
};

// An engine handler interface (one `Invoke`) carried out by a function.
template <class Interface, const IID& iid, class... Args>
class Handler final : public ComObject<Interface, iid> {
 public:
  using Function = std::function<HRESULT(Args...)>;
  static ComPtr<Interface> make(Function function) { return ComPtr<Interface>::adopt(new Handler(std::move(function))); }

  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return function_ ? function_(args...) : S_OK; }

 private:
  explicit Handler(Function function) : function_(std::move(function)) {}
  Function function_;
};

#pragma GCC diagnostic pop

// A text the engine handed over (it is the caller's to free), as UTF-8; empty when none.
inline std::string take_engine_text(LPWSTR text) {
  if (text == nullptr) return {};
  std::string result = compat::narrow(text);
  CoTaskMemFree(text);
  return result;
}

}  // namespace orvik::platform::win32
