#include "ambient_properties.h"

#include <olectl.h>

namespace container {
namespace {

HRESULT Boolean(VARIANT& v, bool value) {
  V_VT(&v) = VT_BOOL;
  V_BOOL(&v) = value ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT Long(VARIANT& v, LONG value) {
  V_VT(&v) = VT_I4;
  V_I4(&v) = value;
  return S_OK;
}

HRESULT Text(VARIANT& v, const wchar_t* value) {
  V_BSTR(&v) = SysAllocString(value);
  if (!V_BSTR(&v)) return E_OUTOFMEMORY;
  V_VT(&v) = VT_BSTR;
  return S_OK;
}

// The dialog font, as the font object a control would get from any container.
HRESULT Font(VARIANT& v) {
  FONTDESC desc{};
  desc.cbSizeofstruct = sizeof desc;
  desc.lpstrName = const_cast<LPOLESTR>(L"MS Shell Dlg");
  desc.cySize.int64 = 80000;  // 8 points
  desc.sWeight = FW_NORMAL;
  desc.sCharset = DEFAULT_CHARSET;
  IDispatch* font = nullptr;
  const HRESULT hr = OleCreateFontIndirect(&desc, IID_IFontDisp, reinterpret_cast<void**>(&font));
  if (FAILED(hr) || !font) return FAILED(hr) ? hr : E_FAIL;
  V_VT(&v) = VT_DISPATCH;
  V_DISPATCH(&v) = font;
  return S_OK;
}

struct Ambient {
  DISPID id;
  HRESULT (*read)(VARIANT& v);
};

const Ambient kAmbients[] = {
    {DISPID_AMBIENT_USERMODE, [](VARIANT& v) { return Boolean(v, true); }},
    {DISPID_AMBIENT_UIDEAD, [](VARIANT& v) { return Boolean(v, false); }},
    {DISPID_AMBIENT_SHOWGRABHANDLES, [](VARIANT& v) { return Boolean(v, false); }},
    {DISPID_AMBIENT_SHOWHATCHING, [](VARIANT& v) { return Boolean(v, false); }},
    {DISPID_AMBIENT_MESSAGEREFLECT, [](VARIANT& v) { return Boolean(v, false); }},
    {DISPID_AMBIENT_SUPPORTSMNEMONICS, [](VARIANT& v) { return Boolean(v, false); }},
    {DISPID_AMBIENT_AUTOCLIP, [](VARIANT& v) { return Boolean(v, true); }},
    {DISPID_AMBIENT_DISPLAYASDEFAULT, [](VARIANT& v) { return Boolean(v, false); }},
    {DISPID_AMBIENT_RIGHTTOLEFT, [](VARIANT& v) { return Boolean(v, false); }},
    {DISPID_AMBIENT_TOPTOBOTTOM, [](VARIANT& v) { return Boolean(v, true); }},
    {DISPID_AMBIENT_LOCALEID,
     [](VARIANT& v) { return Long(v, static_cast<LONG>(GetUserDefaultLCID())); }},
    {DISPID_AMBIENT_CODEPAGE, [](VARIANT& v) { return Long(v, static_cast<LONG>(GetACP())); }},
    {DISPID_AMBIENT_BACKCOLOR,
     [](VARIANT& v) { return Long(v, static_cast<LONG>(GetSysColor(COLOR_WINDOW))); }},
    {DISPID_AMBIENT_FORECOLOR,
     [](VARIANT& v) { return Long(v, static_cast<LONG>(GetSysColor(COLOR_WINDOWTEXT))); }},
    {DISPID_AMBIENT_APPEARANCE,
     [](VARIANT& v) {
       V_VT(&v) = VT_I2;
       V_I2(&v) = 0;  // flat
       return S_OK;
     }},
    {DISPID_AMBIENT_DISPLAYNAME, [](VARIANT& v) { return Text(v, L"host"); }},
    {DISPID_AMBIENT_FONT, Font},
};

}  // namespace

HRESULT ReadAmbientProperty(DISPID id, VARIANT& value) {
  VariantInit(&value);
  for (const auto& ambient : kAmbients) {
    if (ambient.id == id) return ambient.read(value);
  }
  return DISP_E_MEMBERNOTFOUND;
}

}  // namespace container
