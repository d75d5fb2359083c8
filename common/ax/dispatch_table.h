#pragma once
// IDispatch of a dispatch-only interface: names and DISPIDs come from the type info of
// the module's type library; each DISPID is served by an entry of a table that reads
// its arguments with DispGetParam (which coerces them and names a bad one).
#include <oaidl.h>

#include <functional>
#include <vector>

#include "dispatch_type_info.h"
#include "win/com_ptr.h"

namespace ax {

// Reads the arguments of one call by position.
class Arguments {
 public:
  Arguments(DISPPARAMS* params, UINT* argError) : params_(params), argError_(argError) {}
  HRESULT Bstr(UINT position, BSTR* value);  // the caller frees *value
  HRESULT Long(UINT position, LONG* value);
  HRESULT Short(UINT position, SHORT* value);
  UINT Count() const { return params_->cArgs; }

 private:
  HRESULT Get(UINT position, VARTYPE type, VARIANT* value);
  DISPPARAMS* params_;
  UINT* argError_;
};

struct DispatchEntry {
  DISPID id;
  UINT argumentCount;
  // Runs the method; a method with a result writes it to `result` (may be null).
  std::function<HRESULT(Arguments&, VARIANT* result)> call;
};

class DispatchTable : public DispatchTypeInfo {
 public:
  DispatchTable(REFIID dispInterface, std::vector<DispatchEntry> entries);

  HRESULT Invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                 UINT* argError);

 private:
  std::vector<DispatchEntry> entries_;
};

}  // namespace ax

// The four IDispatch methods of a class whose dispatch-only interface is served by its
// `dispatch_` member (an ax::DispatchTable); a call for another interface is refused. A
// call holds the control until it has returned: the caller may let it go from inside
// (an event the method fires), and the table, a member, is still on the stack.
#define AX_DISPATCH_TABLE_METHODS                                                                      \
  STDMETHODIMP GetTypeInfoCount(UINT* count) override { return dispatch_.GetTypeInfoCount(count); }    \
  STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {                              \
    return dispatch_.GetTypeInfo(index, info);                                                         \
  }                                                                                                    \
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {        \
    return dispatch_.GetIDsOfNames(names, count, ids);                                                 \
  }                                                                                                    \
  STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,   \
                      EXCEPINFO* exception, UINT* argError) override {                                 \
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;                                   \
    const ::win::ComPtr<IDispatch> keepAlive(static_cast<IDispatch*>(this));                           \
    return dispatch_.Invoke(id, flags, params, result, exception, argError);                           \
  }
