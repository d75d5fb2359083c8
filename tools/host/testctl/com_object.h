#pragma once
// The one place where the probe control's COM objects (control, connection point, class
// object) are allocated and freed: an object starts with one reference, held by the
// ComPtr that MakeComObject returns, and deletes itself when its last reference is
// released. The probe is what the host is checked against, so it is built apart from
// the kit and counts its references itself.
#include <windows.h>

#include <new>
#include <utility>

#include "win/com_ptr.h"

namespace host {

template <class T, class... Args>
win::ComPtr<T> MakeComObject(Args&&... args) {
  win::ComPtr<T> object;
  *object.put() = new (std::nothrow) T(std::forward<Args>(args)...);
  return object;
}

// Shared AddRef/Release arithmetic; `self` is deleted when the count reaches zero.
class RefCount {
 public:
  ULONG Add() { return static_cast<ULONG>(InterlockedIncrement(&count_)); }
  template <class T>
  ULONG Drop(T* self) {
    const LONG left = InterlockedDecrement(&count_);
    if (left == 0) delete self;
    return static_cast<ULONG>(left);
  }

 private:
  LONG count_ = 1;
};

}  // namespace host
