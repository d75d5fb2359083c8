#pragma once
// IDispatch of a dual interface through the type info of the module's own type
// library, so names and DISPIDs come from the IDL file alone.
#include <oaidl.h>

#include "dispatch_type_info.h"
#include "object.h"
#include "win/com_ptr.h"

namespace ax {

class TypeInfoDispatcher : public DispatchTypeInfo {
 public:
  explicit TypeInfoDispatcher(REFIID dual) : DispatchTypeInfo(dual) {}

  // Calls the method on `instance` (the dual interface's vtable). Arguments for
  // by-reference parameters may be plain values (a script's OpenPort(3)): they are
  // coerced into temporaries and passed by reference. A method that fails with a
  // recorded run-time error comes back as DISP_E_EXCEPTION with its EXCEPINFO.
  HRESULT Invoke(void* instance, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, UINT* argError);

 private:
  HRESULT InvokeMember(void* instance, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                       EXCEPINFO* exception, UINT* argError);
};

// The IDispatch half of a dual interface `Dual` whose IID is kDual; an entry of an
// object's list (object.h) that answers for IDispatch and for kDual.
template <typename Dual, const IID& kDual>
class DispatchImpl : public Dual {
 public:
  using Identity = Dual;
  DispatchImpl() : dispatcher_(kDual) {}
  void* Answer(REFIID iid) { return IsOneOf(iid, IID_IDispatch, kDual) ? static_cast<Dual*>(this) : nullptr; }

  STDMETHODIMP GetTypeInfoCount(UINT* count) override { return dispatcher_.GetTypeInfoCount(count); }
  STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
    return dispatcher_.GetTypeInfo(index, info);
  }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    return dispatcher_.GetIDsOfNames(names, count, ids);
  }
  STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT* argError) override {
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    // The caller may let the control go while the method runs (from an event the method
    // fires, or from a message its wait dispatches); the dispatcher, a member, is still
    // on the stack after the method returns, so the control goes only once Invoke has.
    const win::ComPtr<Dual> keepAlive(static_cast<Dual*>(this));
    return dispatcher_.Invoke(static_cast<Dual*>(this), id, flags, params, result, exception, argError);
  }

 private:
  TypeInfoDispatcher dispatcher_;
};

}  // namespace ax
