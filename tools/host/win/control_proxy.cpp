#include "control_proxy.h"

#include <cwchar>
#include <vector>

#include "../core/logged_value.h"
#include "control_session.h"
#include "log_writer.h"
#include "variant_convert.h"

namespace host {

STDMETHODIMP ControlProxy::GetTypeInfoCount(UINT* count) {
  if (!target_) return E_UNEXPECTED;
  return target_->GetTypeInfoCount(count);
}

STDMETHODIMP ControlProxy::GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) {
  if (!target_) return E_UNEXPECTED;
  return target_->GetTypeInfo(index, lcid, info);
}

STDMETHODIMP ControlProxy::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) {
  if (!target_) return E_UNEXPECTED;
  if (count == 1 && names && names[0] && ids && _wcsicmp(names[0], L"object") == 0) {
    ids[0] = kElementObject;
    return S_OK;
  }
  const HRESULT hr = target_->GetIDsOfNames(iid, names, count, lcid, ids);
  if (SUCCEEDED(hr) && names && names[0] && ids) {
    try {
      names_[ids[0]] = Narrow(names[0], std::wcslen(names[0]));
    } catch (...) {
    }
  }
  return hr;
}

STDMETHODIMP ControlProxy::Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                                  VARIANT* result, EXCEPINFO* excep, UINT* argErr) {
  if (!target_) return E_UNEXPECTED;
  if (id == kElementObject) {
    if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
    if (result) {
      AddRef();
      result->vt = VT_DISPATCH;
      result->pdispVal = this;
    }
    return S_OK;
  }
  win::ComPtr<IDispatch> target = target_;  // the call may end the page and detach us
  try {
    auto found = names_.find(id);
    const std::string member =
        id_ + "." + (found != names_.end() ? found->second : "dispid:" + std::to_string(id));
    std::vector<std::string> record{(flags & DISPATCH_PROPERTYPUT) ? "put" : "call", member};
    if (params && params->rgvarg) {
      for (UINT i = params->cArgs; i > 0; --i) record.push_back(FormatValue(FromVariant(params->rgvarg[i - 1])));
    }
    WriteRecord(record);
    EXCEPINFO local{};
    EXCEPINFO* info = excep ? excep : &local;
    const HRESULT hr = target->Invoke(id, iid, lcid, flags, params, result, info, argErr);
    if (FAILED(hr)) {
      LogError(member, hr, *info);
    } else if (!(flags & DISPATCH_PROPERTYPUT)) {
      // A script that drops the value passes no place for it.
      WriteRecord({"result", member, result ? FormatValue(FromVariant(*result)) : "unused"});
    }
    if (info == &local) {
      SysFreeString(local.bstrSource);
      SysFreeString(local.bstrDescription);
      SysFreeString(local.bstrHelpFile);
    }
    return hr;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace host
