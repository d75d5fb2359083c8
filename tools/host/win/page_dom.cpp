#include "page_dom.h"

#include <cwctype>

namespace host {
namespace {

enum : DISPID {
  kAlert = 1, kSetTimeout, kClearTimeout, kClose, kDocument, kWindow,
  kGetElementById = 1,
  kValue = 1, kInnerText, kId,
};

bool SameName(const wchar_t* a, const wchar_t* b) {
  for (; *a && *b; ++a, ++b)
    if (std::towlower(*a) != std::towlower(*b)) return false;
  return *a == *b;
}

HRESULT PutText(VARIANT* result, const std::u16string& text) {
  if (!result) return S_OK;
  result->vt = VT_BSTR;
  result->bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
  return result->bstrVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT PutObject(VARIANT* result, IDispatch* object) {
  if (!result) return S_OK;
  if (!object) {
    result->vt = VT_NULL;
    return S_OK;
  }
  object->AddRef();
  result->vt = VT_DISPATCH;
  result->pdispVal = object;
  return S_OK;
}

}  // namespace

std::u16string TextOf(const VARIANT& value) {
  VARIANT copy;
  VariantInit(&copy);
  std::u16string text;
  if (SUCCEEDED(VariantChangeType(&copy, const_cast<VARIANT*>(&value), VARIANT_ALPHABOOL, VT_BSTR)) && copy.bstrVal) {
    text.assign(reinterpret_cast<const char16_t*>(copy.bstrVal), SysStringLen(copy.bstrVal));
  }
  VariantClear(&copy);
  return text;
}

STDMETHODIMP LateBound::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

STDMETHODIMP LateBound::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP LateBound::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids || count == 0) return E_POINTER;
  HRESULT hr = S_OK;
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  for (const Member& m : members_) {
    if (names[0] && SameName(names[0], m.name)) ids[0] = m.id;
  }
  if (ids[0] == DISPID_UNKNOWN || count > 1) hr = DISP_E_UNKNOWNNAME;
  return hr;
}

STDMETHODIMP LateBound::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                               EXCEPINFO*, UINT*) {
  if (result) VariantInit(result);
  std::vector<const VARIANT*> args;
  if (params && params->rgvarg) {
    for (UINT i = params->cArgs; i > 0; --i) {
      const VARIANT* v = &params->rgvarg[i - 1];
      if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal) v = v->pvarVal;
      args.push_back(v);
    }
  }
  const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  if (put && args.empty()) return DISP_E_PARAMNOTOPTIONAL;
  try {
    return Call(id, put, args, result);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

WindowObject::WindowObject(PageServices& services)
    : LateBound({{L"alert", kAlert}, {L"setTimeout", kSetTimeout}, {L"clearTimeout", kClearTimeout},
                 {L"close", kClose}, {L"document", kDocument}, {L"window", kWindow}}),
      services_(services) {}

HRESULT WindowObject::Call(DISPID id, bool put, const std::vector<const VARIANT*>& args, VARIANT* result) {
  if (put) return DISP_E_MEMBERNOTFOUND;
  switch (id) {
    case kAlert:
      services_.Alert(args.empty() ? std::u16string() : TextOf(*args[0]));
      return S_OK;
    case kSetTimeout: {
      if (args.empty()) return DISP_E_BADPARAMCOUNT;
      const long ms = args.size() > 1 ? static_cast<long>(std::wcstol(reinterpret_cast<const wchar_t*>(TextOf(*args[1]).c_str()), nullptr, 10)) : 0;
      const long timer = services_.SetTimeout(*args[0], ms);
      if (result) {
        result->vt = VT_I4;
        result->lVal = timer;
      }
      return S_OK;
    }
    case kClearTimeout:
      if (!args.empty()) services_.ClearTimeout(std::wcstol(reinterpret_cast<const wchar_t*>(TextOf(*args[0]).c_str()), nullptr, 10));
      return S_OK;
    case kClose:
      services_.Close();
      return S_OK;
    case kDocument:
      return PutObject(result, services_.Document());
    case kWindow:
      return PutObject(result, this);
  }
  return DISP_E_MEMBERNOTFOUND;
}

DocumentObject::DocumentObject(PageServices& services)
    : LateBound({{L"getElementById", kGetElementById}}), services_(services) {}

HRESULT DocumentObject::Call(DISPID id, bool put, const std::vector<const VARIANT*>& args, VARIANT* result) {
  if (put || id != kGetElementById) return DISP_E_MEMBERNOTFOUND;
  if (args.empty()) return DISP_E_BADPARAMCOUNT;
  return PutObject(result, services_.ElementById(TextOf(*args[0])));
}

ElementObject::ElementObject(PageServices& services, std::u16string id, std::u16string value, std::u16string text)
    : LateBound({{L"value", kValue}, {L"innerText", kInnerText}, {L"id", kId}}),
      services_(services), id_(std::move(id)), value_(std::move(value)), text_(std::move(text)) {}

HRESULT ElementObject::Call(DISPID id, bool put, const std::vector<const VARIANT*>& args, VARIANT* result) {
  std::u16string* field = id == kValue ? &value_ : id == kInnerText ? &text_ : nullptr;
  if (id == kId && !put) return PutText(result, id_);
  if (!field) return DISP_E_MEMBERNOTFOUND;
  if (!put) return PutText(result, *field);
  *field = TextOf(*args.back());
  services_.ElementChanged(id_, id == kValue ? "value" : "innerText", *field);
  return S_OK;
}

}  // namespace host
