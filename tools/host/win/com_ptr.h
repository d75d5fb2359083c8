#pragma once
// Owning pointers for COM: ComPtr for interfaces, Bstr for automation strings and
// Variant for VARIANTs. Every reference the host takes is released by a destructor.
#include <windows.h>
#include <oleauto.h>

#include <cstddef>
#include <string>
#include <utility>

namespace host {

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes a new reference to `p` (the caller keeps its own).
  explicit ComPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.p_) {}
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~ComPtr() { reset(); }

  void reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

  // For out parameters that hand over a reference: releases what was held first.
  T** put() {
    reset();
    return &p_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }

  // Asks the object for another interface; the result is empty when it has none.
  template <class U>
  HRESULT As(REFIID iid, ComPtr<U>& out) const {
    if (!p_) {
      out.reset();
      return E_POINTER;
    }
    HRESULT hr = p_->QueryInterface(iid, out.put_void());
    // A QueryInterface that claims success but hands back nothing is treated as a refusal.
    if (SUCCEEDED(hr) && !out) hr = E_NOINTERFACE;
    return hr;
  }

 private:
  T* p_ = nullptr;
};

// An automation string owned by the host.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(const std::wstring& text)
      : s_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  ~Bstr() { SysFreeString(s_); }

  BSTR get() const { return s_; }
  BSTR* put() {
    SysFreeString(s_);
    s_ = nullptr;
    return &s_;
  }
  UINT length() const { return s_ ? SysStringLen(s_) : 0; }
  std::u16string text() const {
    return s_ ? std::u16string(reinterpret_cast<const char16_t*>(s_), SysStringLen(s_))
              : std::u16string();
  }

 private:
  BSTR s_ = nullptr;
};

// A VARIANT owned by the host; cleared (and what it owns freed) on destruction.
class Variant {
 public:
  Variant() { VariantInit(&v_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  ~Variant() { VariantClear(&v_); }

  VARIANT* get() { return &v_; }
  const VARIANT& value() const { return v_; }

 private:
  VARIANT v_;
};

}  // namespace host
