#include "variant_convert.h"

#include <cstring>

namespace host {

HRESULT ToVariant(const ScriptArg& arg, VARIANT& out) {
  VariantInit(&out);
  switch (arg.kind) {
    case ArgKind::I4:
      V_VT(&out) = VT_I4, V_I4(&out) = static_cast<LONG>(arg.integer);
      break;
    case ArgKind::I2:
      V_VT(&out) = VT_I2, V_I2(&out) = static_cast<SHORT>(arg.integer);
      break;
    case ArgKind::UI1:
      V_VT(&out) = VT_UI1, V_UI1(&out) = static_cast<BYTE>(arg.integer);
      break;
    case ArgKind::R8:
      V_VT(&out) = VT_R8, V_R8(&out) = arg.real;
      break;
    case ArgKind::Bool:
      V_VT(&out) = VT_BOOL, V_BOOL(&out) = arg.integer ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    case ArgKind::Cy:
      V_VT(&out) = VT_CY, V_CY(&out).int64 = arg.integer;
      break;
    case ArgKind::Text: {
      BSTR text = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(arg.text.data()),
                                    static_cast<UINT>(arg.text.size()));
      if (!text) return E_OUTOFMEMORY;
      V_VT(&out) = VT_BSTR, V_BSTR(&out) = text;
      break;
    }
    case ArgKind::NullText:
      V_VT(&out) = VT_BSTR, V_BSTR(&out) = nullptr;
      break;
    case ArgKind::Null:
      V_VT(&out) = VT_NULL;
      break;
    case ArgKind::Empty:
      break;
  }
  return S_OK;
}

namespace {

struct TypeForm {
  VARTYPE vt;
  ValueKind kind;
};

// Every base type the log names; anything else is reported as other:<vt>.
constexpr TypeForm kTypeForms[] = {
    {VT_EMPTY, ValueKind::Empty}, {VT_NULL, ValueKind::Null}, {VT_I1, ValueKind::I1},
    {VT_I2, ValueKind::I2},       {VT_I4, ValueKind::I4},     {VT_I8, ValueKind::I8},
    {VT_INT, ValueKind::Int},     {VT_UI1, ValueKind::UI1},   {VT_UI2, ValueKind::UI2},
    {VT_UI4, ValueKind::UI4},     {VT_UI8, ValueKind::UI8},   {VT_UINT, ValueKind::UInt},
    {VT_BOOL, ValueKind::Bool},   {VT_BSTR, ValueKind::Text}, {VT_CY, ValueKind::Cy},
    {VT_R4, ValueKind::R4},       {VT_R8, ValueKind::R8},     {VT_ERROR, ValueKind::Error},
};

// Reads the value of base type `vt` stored at `data` (the union of a VARIANT, or what a
// by-reference pointer points at).
void ReadValue(VARTYPE vt, const void* data, LoggedValue& out) {
  out.variantType = vt;
  out.kind = ValueKind::Other;
  for (const auto& form : kTypeForms) {
    if (form.vt == vt) out.kind = form.kind;
  }
  auto read = [data](auto sample) {
    decltype(sample) value;
    std::memcpy(&value, data, sizeof value);
    return value;
  };
  switch (out.kind) {
    case ValueKind::I1: out.integer = read(CHAR{}); break;
    case ValueKind::I2: out.integer = read(SHORT{}); break;
    case ValueKind::I4: out.integer = read(LONG{}); break;
    case ValueKind::I8: out.integer = read(LONGLONG{}); break;
    case ValueKind::Int: out.integer = read(INT{}); break;
    case ValueKind::UI1: out.unsignedInteger = read(BYTE{}); break;
    case ValueKind::UI2: out.unsignedInteger = read(USHORT{}); break;
    case ValueKind::UI4: out.unsignedInteger = read(ULONG{}); break;
    case ValueKind::UI8: out.unsignedInteger = read(ULONGLONG{}); break;
    case ValueKind::UInt: out.unsignedInteger = read(UINT{}); break;
    case ValueKind::Bool: out.integer = read(VARIANT_BOOL{}); break;
    case ValueKind::Cy: out.integer = read(LONGLONG{}); break;
    case ValueKind::R4: out.real = read(FLOAT{}); break;
    case ValueKind::R8: out.real = read(DOUBLE{}); break;
    case ValueKind::Error: out.integer = static_cast<int64_t>(read(SCODE{})); break;
    case ValueKind::Text: {
      const BSTR text = read(BSTR{});
      if (text) {
        out.text.assign(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace

LoggedValue FromVariant(const VARIANT& value) {
  LoggedValue out;
  const VARIANT* current = &value;
  // A VT_BYREF|VT_VARIANT points at another VARIANT; follow a few such links at most.
  for (int depth = 0; depth < 4; ++depth) {
    const VARTYPE vt = V_VT(current);
    if (!(vt & VT_BYREF)) {
      const bool was_ref = out.byRef;
      ReadValue(vt, &current->lVal, out);
      if (vt & (VT_ARRAY | VT_VECTOR)) out.kind = ValueKind::Other;
      out.byRef = was_ref;
      return out;
    }
    out.byRef = true;
    const VARTYPE base = vt & ~VT_BYREF;
    if (V_BYREF(current) == nullptr || (base & (VT_ARRAY | VT_VECTOR))) break;
    if (base == VT_VARIANT) {
      current = V_VARIANTREF(current);
      continue;
    }
    ReadValue(base, V_BYREF(current), out);
    return out;
  }
  out.kind = ValueKind::Other;
  out.variantType = V_VT(current);
  return out;
}

HRESULT PrepareArguments(const std::vector<ScriptArg>& args, container::InvokeArguments& out) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (!args[i].byRef) {
      if (HRESULT hr = ToVariant(args[i], out.ByValue(i)); FAILED(hr)) return hr;
      continue;
    }
    if (HRESULT hr = ToVariant(args[i], out.Holder(i)); FAILED(hr)) return hr;
    if (HRESULT hr = out.PassByReference(i, VT_VARIANT); FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace host
