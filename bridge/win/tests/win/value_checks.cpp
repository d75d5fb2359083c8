// Script values to VARIANTs and back, and failed calls as a script sees them.
#include <windows.h>
#include <oleauto.h>

#include <string>

#include "ax/tests/win/check.h"
#include "container/variant.h"
#include "script_error.h"
#include "variant_json.h"

namespace {

using bridge::Value;

struct ToCase {
  Value value;
  VARTYPE vt;
  double number;  // the value the VARIANT holds, for the numeric types
};

AX_CASE(ScriptValuesBecomeVariantsAsAScriptPassesThem) {
  const ToCase cases[] = {
      {Value(7), VT_I4, 7},
      {Value(7.0), VT_I4, 7},  // 3 and 3.0 alike
      {Value(-2147483647 - 1), VT_I4, -2147483648.0},
      {Value(2147483647), VT_I4, 2147483647},
      {Value(2147483648u), VT_R8, 2147483648.0},
      {Value(-2147483649LL), VT_R8, -2147483649.0},
      {Value(18446744073709551615ull), VT_R8, 18446744073709551615.0},
      {Value(1.5), VT_R8, 1.5},
      {Value(true), VT_BOOL, -1},
      {Value(false), VT_BOOL, 0},
      {Value(nullptr), VT_NULL, 0},
  };
  for (const auto& c : cases) {
    container::Variant v;
    CHECK_HR(devicebridge::ToVariant(c.value, *v.get()), S_OK);
    CHECK(V_VT(&v.value()) == c.vt);
    container::Variant real;
    if (c.vt != VT_NULL) {
      CHECK_HR(VariantChangeType(real.get(), v.get(), 0, VT_R8), S_OK);
      CHECK(V_R8(&real.value()) == c.number);
    }
  }
  container::Variant text;
  CHECK_HR(devicebridge::ToVariant(Value("h\xC3\xA9\xF0\x9F\x92\xB3"), *text.get()), S_OK);
  CHECK(V_VT(&text.value()) == VT_BSTR);
  CHECK(std::wstring(V_BSTR(&text.value()), SysStringLen(V_BSTR(&text.value()))) ==
        std::wstring(L"h\u00E9\U0001F4B3"));
  for (const Value& refused : {Value::array({1}), Value::object({{"a", 1}})}) {
    container::Variant v;
    CHECK_HR(devicebridge::ToVariant(refused, *v.get()), DISP_E_TYPEMISMATCH);
    CHECK(V_VT(&v.value()) == VT_EMPTY);
  }
}

AX_CASE(VariantsBecomeScriptValues) {
  auto from = [](VARTYPE vt, auto set) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = vt;
    set(v);
    Value value = devicebridge::FromVariant(v);
    VariantClear(&v);
    return value;
  };
  CHECK(from(VT_EMPTY, [](VARIANT&) {}).is_null());
  CHECK(from(VT_NULL, [](VARIANT&) {}).is_null());
  CHECK(from(VT_BOOL, [](VARIANT& v) { V_BOOL(&v) = VARIANT_TRUE; }) == Value(true));
  CHECK(from(VT_BOOL, [](VARIANT& v) { V_BOOL(&v) = VARIANT_FALSE; }) == Value(false));
  CHECK(from(VT_I2, [](VARIANT& v) { V_I2(&v) = -5; }) == Value(-5));
  CHECK(from(VT_I4, [](VARIANT& v) { V_I4(&v) = -2147483647 - 1; }) == Value(-2147483647 - 1));
  CHECK(from(VT_UI1, [](VARIANT& v) { V_UI1(&v) = 200; }) == Value(200));
  CHECK(from(VT_UI4, [](VARIANT& v) { V_UI4(&v) = 4000000000u; }) == Value(4000000000u));
  CHECK(from(VT_R4, [](VARIANT& v) { V_R4(&v) = 1.5f; }) == Value(1.5));
  CHECK(from(VT_R8, [](VARIANT& v) { V_R8(&v) = -0.25; }) == Value(-0.25));
  CHECK(from(VT_BSTR, [](VARIANT& v) { V_BSTR(&v) = SysAllocString(L"\u8BFB\u5361"); }) ==
        Value("\xE8\xAF\xBB\xE5\x8D\xA1"));
  CHECK(from(VT_BSTR, [](VARIANT& v) { V_BSTR(&v) = nullptr; }) == Value(""));
  // A lone surrogate half is not UTF-8's to carry: U+FFFD in its place.
  CHECK(from(VT_BSTR, [](VARIANT& v) { V_BSTR(&v) = SysAllocString(L"a\xD800z"); }) ==
        Value("a\xEF\xBF\xBDz"));
  // Types a script has no form for arrive as their text.
  CHECK(from(VT_CY, [](VARIANT& v) { V_CY(&v).int64 = 15000; }) == Value("1.5"));
  // One with no text form either: null.
  CHECK(from(VT_ERROR, [](VARIANT& v) { V_ERROR(&v) = 10; }).is_null());
  CHECK(from(VT_DISPATCH, [](VARIANT& v) { V_DISPATCH(&v) = nullptr; }).is_null());

  // By reference: followed once.
  SHORT number = 41;
  VARIANT ref;
  VariantInit(&ref);
  V_VT(&ref) = VT_BYREF | VT_I2;
  V_I2REF(&ref) = &number;
  CHECK(devicebridge::FromVariant(ref) == Value(41));
  VARIANT inner;
  VariantInit(&inner);
  V_VT(&inner) = VT_BSTR;
  V_BSTR(&inner) = SysAllocString(L"held");
  V_VT(&ref) = VT_BYREF | VT_VARIANT;
  V_VARIANTREF(&ref) = &inner;
  CHECK(devicebridge::FromVariant(ref) == Value("held"));
  VariantClear(&inner);
}

HRESULT __stdcall FillIn(EXCEPINFO* excep) {
  static int calls = 0;
  ++calls;
  excep->bstrDescription = SysAllocString(calls == 1 ? L"filled late" : L"filled twice");
  excep->bstrSource = SysAllocString(L"Late.Source");
  return S_OK;
}

AX_CASE(FailedCallsAreErrorsAsAScriptSeesThem) {
  EXCEPINFO coded{};
  coded.wCode = 8018;
  coded.scode = E_FAIL;  // wCode wins, as in the script engines
  coded.bstrDescription = SysAllocString(L"Operation valid only when the port is open");
  const bridge::ScriptError a = devicebridge::ScriptErrorOf(DISP_E_EXCEPTION, coded);
  CHECK(a.number == static_cast<std::int32_t>(0x800A1F52u));
  CHECK(a.description == "Operation valid only when the port is open");
  CHECK(a.source.empty());
  SysFreeString(coded.bstrDescription);

  EXCEPINFO scoded{};
  scoded.scode = static_cast<SCODE>(0x800A004Du);
  scoded.bstrSource = SysAllocString(L"HostProbe.Probe");
  const bridge::ScriptError b = devicebridge::ScriptErrorOf(DISP_E_EXCEPTION, scoded);
  CHECK(b.number == static_cast<std::int32_t>(0x800A004Du));
  CHECK(b.source == "HostProbe.Probe");
  SysFreeString(scoded.bstrSource);

  // The deferred fill-in runs once, before anything is read.
  EXCEPINFO late{};
  late.wCode = 5;
  late.pfnDeferredFillIn = FillIn;
  const bridge::ScriptError c = devicebridge::ScriptErrorOf(DISP_E_EXCEPTION, late);
  CHECK(c.description == "filled late");
  CHECK(c.source == "Late.Source");
  CHECK(late.pfnDeferredFillIn == nullptr);
  devicebridge::ScriptErrorOf(DISP_E_EXCEPTION, late);
  CHECK(std::wstring(late.bstrDescription) == L"filled late");
  SysFreeString(late.bstrDescription);
  SysFreeString(late.bstrSource);

  // Any other failure: the HRESULT itself, with the system's words for it, or its
  // number when the system has none.
  EXCEPINFO unused{};
  for (HRESULT hr : {E_INVALIDARG, DISP_E_TYPEMISMATCH, static_cast<HRESULT>(0x80041234)}) {
    const bridge::ScriptError d = devicebridge::ScriptErrorOf(hr, unused);
    CHECK(d.number == static_cast<std::int32_t>(hr));
    CHECK(!d.description.empty());
    CHECK(d.description.back() != '\n' && d.description.back() != '\r' && d.description.back() != ' ');
  }
  CHECK(devicebridge::ScriptErrorOf(static_cast<HRESULT>(0x80041234), unused).description ==
        "Error 0x80041234");
}

}  // namespace
