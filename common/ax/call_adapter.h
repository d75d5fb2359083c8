#pragma once
// The COM side of a control's method: the out-pointer checked, the body run inside the
// kit's error translation (Guard: no exception crosses COM), the control kept alive
// while the body runs, and the result translated (a text that cannot be allocated is
// E_OUTOFMEMORY, never a null string returned as success).
//
// The keep-alive: a body that waits dispatches messages or fires events, and a page's
// handler may let the control go meanwhile. Invoke holds the control too; this covers
// a caller bound early, which calls the dual interface's methods directly.
#include <windows.h>
#include <oleauto.h>

#include <string>
#include <utility>

#include "ax/bstr.h"
#include "ax/errors.h"
#include "win/com_ptr.h"

namespace ax {

// A new automation string in *result; E_OUTOFMEMORY when it cannot be made. The whole
// text goes in, embedded NULs too; a narrow text is ASCII (hex digits, card numbers).
inline HRESULT PutText(const std::u16string& text, BSTR* result) {
  *result = NewBstr(text);
  return *result ? S_OK : E_OUTOFMEMORY;
}
inline HRESULT PutText(const std::string& text, BSTR* result) {
  *result = NewBstrAscii(text);
  return *result ? S_OK : E_OUTOFMEMORY;
}

inline VARIANT_BOOL AsVariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// `body` returns the method's HRESULT; `self` is any interface of the control.
template <typename Body>
HRESULT Call(IUnknown* self, Body&& body) {
  const win::ComPtr<IUnknown> keepAlive(self);
  return Guard(std::forward<Body>(body));
}

// `body` returns the text of the result (std::u16string, or ASCII std::string).
template <typename Body>
HRESULT CallForText(IUnknown* self, BSTR* result, Body&& body) {
  if (!result) return E_POINTER;
  *result = nullptr;
  return Call(self, [&] { return PutText(body(), result); });
}

// `body` returns the truth of the result.
template <typename Body>
HRESULT CallForBool(IUnknown* self, VARIANT_BOOL* result, Body&& body) {
  if (!result) return E_POINTER;
  return Call(self, [&] {
    *result = AsVariantBool(body());
    return S_OK;
  });
}

// `body` returns the text of a result that is a VARIANT holding a string.
template <typename Body>
HRESULT CallForTextVariant(IUnknown* self, VARIANT* result, Body&& body) {
  if (!result) return E_POINTER;
  VariantInit(result);
  return Call(self, [&] {
    BSTR text = nullptr;
    const HRESULT hr = PutText(body(), &text);
    if (FAILED(hr)) return hr;
    V_VT(result) = VT_BSTR;
    V_BSTR(result) = text;
    return S_OK;
  });
}

}  // namespace ax
