#include "test_objects.h"

namespace ax {

// The checks' program is a module of the kit with no classes of its own.
const ModuleDescription& ThisModule() {
  static const ModuleDescription description{};
  return description;
}

}  // namespace ax

namespace ax_check {

IUnknown* IdentityOf(IUnknown* object) {
  IUnknown* identity = nullptr;
  if (FAILED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity))) || !identity) return nullptr;
  identity->Release();
  return identity;
}

TestSite::TestSite() {
  window = CreateWindowExW(0, L"STATIC", L"site", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 200, 100, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

TestSite::~TestSite() {
  if (window) DestroyWindow(window);
}

HRESULT TestSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                   LPRECT clip, LPOLEINPLACEFRAMEINFO) {
  *frame = static_cast<IOleInPlaceFrame*>(this);
  AddRef();
  *document = nullptr;
  *position = {10, 20, 110, 70};
  *clip = *position;
  return S_OK;
}

HRESULT TestBag::Read(LPCOLESTR name, VARIANT* value, IErrorLog*) {
  const auto found = values.find(name);
  if (found == values.end()) return E_INVALIDARG;
  VariantClear(value);
  V_VT(value) = VT_I4;
  V_I4(value) = found->second;
  return S_OK;
}

HRESULT TestBag::Write(LPCOLESTR name, VARIANT* value) {
  VARIANT number;
  VariantInit(&number);
  const HRESULT hr = VariantChangeType(&number, value, 0, VT_I4);
  if (FAILED(hr)) return hr;
  values[name] = V_I4(&number);
  return S_OK;
}

}  // namespace ax_check
