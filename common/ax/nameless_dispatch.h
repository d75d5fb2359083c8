#pragma once
// IDispatch of an object that is only ever called by DISPID (a container's ambient
// properties, an event sink): it has no type information and no names to look up; the
// object writes Invoke. kNamesAnswer is what GetIDsOfNames says. An entry of an object's
// list (object.h) that answers for IDispatch.
#include <oaidl.h>

#include "object.h"

namespace ax {

template <HRESULT kNamesAnswer>
class NamelessDispatch : public IDispatch {
 public:
  using Identity = IDispatch;
  void* Answer(REFIID iid) { return IsEqualIID(iid, IID_IDispatch) ? static_cast<IDispatch*>(this) : nullptr; }

  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return kNamesAnswer; }
};

}  // namespace ax
