#include "variant_json.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "container/variant.h"
#include "wide_text.h"

namespace devicebridge {

HRESULT ToVariant(const bridge::Value& value, VARIANT& out) {
  VariantInit(&out);
  if (value.is_null()) {
    V_VT(&out) = VT_NULL;
  } else if (value.is_boolean()) {
    V_VT(&out) = VT_BOOL;
    V_BOOL(&out) = value.get<bool>() ? VARIANT_TRUE : VARIANT_FALSE;
  } else if (value.is_number_integer() &&
             (value.is_number_unsigned()
                  ? value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<LONG>::max())
                  : value.get<std::int64_t>() >= std::numeric_limits<LONG>::min() &&
                        value.get<std::int64_t>() <= std::numeric_limits<LONG>::max())) {
    V_VT(&out) = VT_I4;
    V_I4(&out) = static_cast<LONG>(value.get<std::int64_t>());
  } else if (value.is_number()) {
    const double real = value.get<double>();
    // 7.0 written as a float is still the integer a script would pass.
    if (std::trunc(real) == real && real >= std::numeric_limits<LONG>::min() &&
        real <= std::numeric_limits<LONG>::max()) {
      V_VT(&out) = VT_I4;
      V_I4(&out) = static_cast<LONG>(real);
    } else {
      V_VT(&out) = VT_R8;
      V_R8(&out) = real;
    }
  } else if (value.is_string()) {
    const std::wstring wide = ToWide(value.get_ref<const std::string&>());
    BSTR text = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    if (!text) return E_OUTOFMEMORY;
    V_VT(&out) = VT_BSTR;
    V_BSTR(&out) = text;
  } else {
    return DISP_E_TYPEMISMATCH;
  }
  return S_OK;
}

namespace {

bridge::Value FromPlain(const VARIANT& v) {
  switch (V_VT(&v)) {
    case VT_EMPTY:
    case VT_NULL: return nullptr;
    case VT_BOOL: return V_BOOL(&v) != VARIANT_FALSE;
    case VT_BSTR: return ToUtf8(V_BSTR(&v));
    case VT_I1: return static_cast<int>(V_I1(&v));
    case VT_I2: return static_cast<int>(V_I2(&v));
    case VT_I4: return static_cast<std::int32_t>(V_I4(&v));
    case VT_INT: return static_cast<std::int32_t>(V_INT(&v));
    case VT_UI1: return static_cast<unsigned>(V_UI1(&v));
    case VT_UI2: return static_cast<unsigned>(V_UI2(&v));
    case VT_UI4: return static_cast<std::uint32_t>(V_UI4(&v));
    case VT_UINT: return static_cast<std::uint32_t>(V_UINT(&v));
    case VT_R4: return static_cast<double>(V_R4(&v));
    case VT_R8: return V_R8(&v);
    default: break;
  }
  container::Variant text;
  if (SUCCEEDED(VariantChangeType(text.get(), const_cast<VARIANT*>(&v), VARIANT_ALPHABOOL, VT_BSTR))) {
    return ToUtf8(V_BSTR(&text.value()));
  }
  return nullptr;
}

}  // namespace

bridge::Value FromVariant(const VARIANT& value) {
  if (!(V_VT(&value) & VT_BYREF)) return FromPlain(value);
  if (V_VT(&value) == (VT_BYREF | VT_VARIANT)) {
    const VARIANT* inner = V_VARIANTREF(&value);
    // One level is all a caller builds; a reference to a reference is not followed.
    return inner && !(V_VT(inner) & VT_BYREF) ? FromPlain(*inner) : bridge::Value();
  }
  if (!V_BYREF(&value)) return nullptr;
  // A copy of the referenced value, owned here.
  container::Variant copy;
  if (FAILED(VariantCopyInd(copy.get(), const_cast<VARIANT*>(&value)))) return nullptr;
  return FromPlain(copy.value());
}

}  // namespace devicebridge
