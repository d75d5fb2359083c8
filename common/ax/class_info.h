#pragma once
// Class information of a control (IProvideClassInfo2): the coclass from the module's
// type library and the IID of its source interface. A part of Control<Self> (control.h).
#include <ocidl.h>

#include "control_core.h"
#include "object.h"
#include "type_library.h"

namespace ax {

template <typename Self>
class ClassInfo : public IProvideClassInfo2 {
 public:
  using Identity = IProvideClassInfo2;
  void* Answer(REFIID iid) {
    return IsOneOf(iid, IID_IProvideClassInfo, IID_IProvideClassInfo2) ? static_cast<IProvideClassInfo2*>(this)
                                                                         : nullptr;
  }

  STDMETHODIMP GetClassInfo(ITypeInfo** info) override {
    if (!info) return E_POINTER;
    *info = ModuleTypeInfo(*Core().Traits().clsid).detach();
    return *info ? S_OK : E_FAIL;
  }
  STDMETHODIMP GetGUID(DWORD kind, GUID* guid) override {
    if (!guid) return E_POINTER;
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
      *guid = GUID_NULL;
      return E_INVALIDARG;
    }
    *guid = *Core().Traits().events;
    return S_OK;
  }

 private:
  ControlCore& Core() { return static_cast<Self&>(*this); }
};

}  // namespace ax
