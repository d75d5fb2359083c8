#include "invoke_arguments.h"

namespace container {

InvokeArguments::InvokeArguments(std::size_t count)
    : passed_(count, VARIANT{}), holders_(count, VARIANT{}), by_ref_(count, false) {
  for (auto& v : passed_) VariantInit(&v);
  for (auto& v : holders_) VariantInit(&v);
}

InvokeArguments::~InvokeArguments() {
  for (auto& v : passed_) VariantClear(&v);
  for (auto& v : holders_) VariantClear(&v);
}

HRESULT InvokeArguments::PassByReference(std::size_t index, VARTYPE type) {
  VARIANT& slot = ByValue(index);
  VARIANT& holder = holders_[index];
  if (type == VT_VARIANT) {
    V_VT(&slot) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&slot) = &holder;
  } else {
    if (HRESULT hr = VariantChangeType(&holder, &holder, 0, type); FAILED(hr)) return hr;
    V_VT(&slot) = VT_BYREF | type;
    V_BYREF(&slot) = &holder.lVal;  // the union's start, whatever its member
  }
  by_ref_[index] = true;
  return S_OK;
}

DISPPARAMS InvokeArguments::Params() {
  DISPPARAMS params{};
  params.rgvarg = passed_.empty() ? nullptr : passed_.data();
  params.cArgs = static_cast<UINT>(passed_.size());
  return params;
}

const VARIANT* InvokeArguments::Referenced(std::size_t index) const {
  return index < by_ref_.size() && by_ref_[index] ? &holders_[index] : nullptr;
}

}  // namespace container
