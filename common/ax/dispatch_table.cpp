#include "dispatch_table.h"

#include "errors.h"
#include "type_library.h"

namespace ax {

HRESULT Arguments::Get(UINT position, VARTYPE type, VARIANT* value) {
  VariantInit(value);
  return DispGetParam(params_, position, type, value, argError_);
}

HRESULT Arguments::Bstr(UINT position, BSTR* value) {
  VARIANT v;
  const HRESULT hr = Get(position, VT_BSTR, &v);
  *value = SUCCEEDED(hr) ? V_BSTR(&v) : nullptr;
  return hr;
}

HRESULT Arguments::Long(UINT position, LONG* value) {
  VARIANT v;
  const HRESULT hr = Get(position, VT_I4, &v);
  if (SUCCEEDED(hr)) *value = V_I4(&v);
  return hr;
}

HRESULT Arguments::Short(UINT position, SHORT* value) {
  VARIANT v;
  const HRESULT hr = Get(position, VT_I2, &v);
  if (SUCCEEDED(hr)) *value = V_I2(&v);
  return hr;
}

DispatchTable::DispatchTable(REFIID dispInterface, std::vector<DispatchEntry> entries)
    : info_(ModuleTypeInfo(dispInterface)), entries_(std::move(entries)) {}

HRESULT DispatchTable::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = info_ ? 1 : 0;
  return S_OK;
}

HRESULT DispatchTable::GetTypeInfo(UINT index, ITypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  if (!info_) return E_UNEXPECTED;
  *info = ComPtr<ITypeInfo>(info_).Detach();
  return S_OK;
}

HRESULT DispatchTable::GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) {
  if (!names || !ids) return E_POINTER;
  if (!info_) return E_UNEXPECTED;
  return DispGetIDsOfNames(info_.Get(), names, count, ids);
}

HRESULT DispatchTable::Invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                              UINT* argError) {
  for (const auto& entry : entries_) {
    if (entry.id != id) continue;
    if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
    DISPPARAMS none{};
    if (!params) params = &none;
    if (params->cArgs && !params->rgvarg) return E_INVALIDARG;
    if (params->cNamedArgs) return DISP_E_NONAMEDARGS;  // none of these methods takes one
    if (params->cArgs != entry.argumentCount) return DISP_E_BADPARAMCOUNT;
    if (result) VariantInit(result);
    Arguments arguments(params, argError);
    ClearErrorRecord();
    const HRESULT hr = Guard([&] { return entry.call(arguments, result); });
    ErrorRecord record = TakeErrorRecord();
    if (FAILED(hr) && record.hr != S_OK && exception) {
      *exception = EXCEPINFO{};
      exception->scode = record.hr;
      exception->bstrDescription = SysAllocString(record.description.c_str());
      return DISP_E_EXCEPTION;
    }
    return hr;
  }
  return DISP_E_MEMBERNOTFOUND;
}

}  // namespace ax
