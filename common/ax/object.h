#pragma once
// IUnknown of a COM object from the typed list of what it implements. An object derives
// from Object<Self, Entries...>; each entry is a base of the object that answers the IIDs
// it stands for: Implements<I, IIDs...> for a plain interface, or a part of the kit such
// as OleObject<Self> that answers for the interfaces of its family. QueryInterface asks
// the entries in order; IUnknown is always the first entry's interface, so every
// interface of the object leads back to one identity. The count starts at 1, the
// creator's reference, and the last Release deletes the object as a Self.
//
// Header-only and free of the module: the container host builds its site and sinks on it
// too. The kit's objects in a DLL hold a ModuleLock (module.h) of their own.
#include <unknwn.h>

#include <memory>
#include <new>
#include <utility>

#include "win/com_ptr.h"

namespace ax {

// A caller may pass a null IID or other reference argument: across COM it is a pointer,
// and it arrives as a reference to address 0. The volatile read keeps the compiler from
// assuming that a reference can never be null.
inline bool IsNullReference(const void* address) {
  const void* volatile seen = address;
  return seen == nullptr;
}

// True when `iid` is one of `iids`.
template <typename... Iids>
bool IsOneOf(REFIID iid, const Iids&... iids) {
  return (IsEqualIID(iid, iids) || ...);
}

// An entry of an object's list: the interface I, answered for each of kIids (its own IID
// and those of the bases it stands for, IOleWindow for IOleInPlaceSite and so on). I may
// also be a class that implements one interface by single inheritance.
template <typename I, const IID&... kIids>
class Implements : public I {
 public:
  using Identity = I;
  void* Answer(REFIID iid) { return IsOneOf(iid, kIids...) ? static_cast<I*>(this) : nullptr; }
};

template <typename Self, typename First, typename... Rest>
class Object : public First, public Rest... {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  STDMETHODIMP QueryInterface(REFIID iid, void** object) final {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (IsNullReference(&iid)) return E_POINTER;
    void* found = IsEqualIID(iid, IID_IUnknown) ? Identity() : Find(iid);
    if (!found) return E_NOINTERFACE;
    *object = found;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() final { return ULONG(InterlockedIncrement(&refs_)); }
  STDMETHODIMP_(ULONG) Release() final {
    const LONG left = InterlockedDecrement(&refs_);
    if (left == 0) std::unique_ptr<Self>{static_cast<Self*>(this)};  // the last reference owns the object
    return ULONG(left);
  }

  // The object's IUnknown: the first entry's interface.
  IUnknown* Identity() { return static_cast<typename First::Identity*>(static_cast<First*>(this)); }

 protected:
  ~Object() = default;

 private:
  void* Find(REFIID iid) {
    void* found = static_cast<First*>(this)->Answer(iid);
    ((found = found ? found : static_cast<Rest*>(this)->Answer(iid)), ...);
    return found;
  }

  LONG refs_ = 1;  // the creator's reference
};

// A new object held by the ComPtr that takes over its creator's reference; empty when
// there was no memory for it.
template <typename T, typename... Args>
win::ComPtr<T> MakeObject(Args&&... args) {
  return win::ComPtr<T>::Adopt(new (std::nothrow) T(std::forward<Args>(args)...));
}

// Creates T, hands `iid` of it to `object`, and drops the creator's reference.
template <typename T, typename... Args>
HRESULT CreateAndQuery(REFIID iid, void** object, Args&&... args) {
  if (!object) return E_POINTER;
  *object = nullptr;
  std::unique_ptr<T> fresh;
  try {
    fresh.reset(new T(std::forward<Args>(args)...));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;  // a resource the object needs (a window, an event) could not be made
  }
  T* raw = fresh.release();  // from here on the reference count owns it
  const HRESULT hr = raw->QueryInterface(iid, object);
  raw->Release();
  return hr;
}

}  // namespace ax
