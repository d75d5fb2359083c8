#pragma once
// A VARIANT owned by the host; cleared (and what it owns freed) on destruction.
#include <windows.h>
#include <oleauto.h>

namespace container {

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

}  // namespace container
