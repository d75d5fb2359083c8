#include "event_discovery.h"

#include <ocidl.h>
#include <olectl.h>

namespace container {
namespace {

// The [default, source] interface of a coclass's type info.
HRESULT DefaultSource(ITypeInfo* coclass, EventInterface& found) {
  TYPEATTR* attr = nullptr;
  if (!coclass || FAILED(coclass->GetTypeAttr(&attr)) || !attr) return E_FAIL;
  const bool is_coclass = attr->typekind == TKIND_COCLASS;
  const WORD count = attr->cImplTypes;
  coclass->ReleaseTypeAttr(attr);
  if (!is_coclass) return E_FAIL;
  for (UINT i = 0; i < count; ++i) {
    INT flags = 0;
    if (FAILED(coclass->GetImplTypeFlags(i, &flags))) continue;
    if ((flags & (IMPLTYPEFLAG_FSOURCE | IMPLTYPEFLAG_FDEFAULT)) !=
        (IMPLTYPEFLAG_FSOURCE | IMPLTYPEFLAG_FDEFAULT)) {
      continue;
    }
    HREFTYPE ref = 0;
    win::ComPtr<ITypeInfo> source;
    if (FAILED(coclass->GetRefTypeOfImplType(i, &ref)) ||
        FAILED(coclass->GetRefTypeInfo(ref, source.put())) || !source) {
      continue;
    }
    TYPEATTR* source_attr = nullptr;
    if (FAILED(source->GetTypeAttr(&source_attr)) || !source_attr) continue;
    found.iid = source_attr->guid;
    source->ReleaseTypeAttr(source_attr);
    found.info = source;
    return S_OK;
  }
  return CONNECT_E_NOCONNECTION;
}

// The coclass type info: from IProvideClassInfo, else from the type library that holds
// the control's dispatch interface.
HRESULT ClassInfo(IUnknown* control, const CLSID& clsid, win::ComPtr<ITypeInfo>& coclass) {
  win::ComPtr<IUnknown> unknown(control);
  win::ComPtr<IProvideClassInfo> provider;
  if (SUCCEEDED(unknown.As(IID_IProvideClassInfo, provider)) &&
      SUCCEEDED(provider->GetClassInfo(coclass.put())) && coclass) {
    return S_OK;
  }
  win::ComPtr<IDispatch> dispatch;
  win::ComPtr<ITypeInfo> dispatch_info;
  win::ComPtr<ITypeLib> library;
  UINT index = 0;
  HRESULT hr = unknown.As(IID_IDispatch, dispatch);
  if (SUCCEEDED(hr)) hr = dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, dispatch_info.put());
  if (SUCCEEDED(hr) && !dispatch_info) hr = E_FAIL;
  if (SUCCEEDED(hr)) hr = dispatch_info->GetContainingTypeLib(library.put(), &index);
  if (SUCCEEDED(hr) && !library) hr = E_FAIL;
  if (SUCCEEDED(hr)) hr = library->GetTypeInfoOfGuid(clsid, coclass.put());
  if (SUCCEEDED(hr) && !coclass) hr = E_FAIL;
  return hr;
}

}  // namespace

HRESULT FindEventInterface(IUnknown* control, const CLSID& clsid, EventInterface& found) {
  found = EventInterface{};
  win::ComPtr<IUnknown> unknown(control);
  win::ComPtr<ITypeInfo> coclass;
  const HRESULT class_hr = ClassInfo(control, clsid, coclass);

  win::ComPtr<IProvideClassInfo2> provider2;
  IID iid{};
  if (SUCCEEDED(unknown.As(IID_IProvideClassInfo2, provider2)) &&
      SUCCEEDED(provider2->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &iid))) {
    found.iid = iid;
    // Names come from the coclass's source interface when it is the same one.
    EventInterface from_class;
    if (SUCCEEDED(class_hr) && SUCCEEDED(DefaultSource(coclass.get(), from_class)) &&
        from_class.iid == iid) {
      found.info = from_class.info;
    } else if (coclass) {
      win::ComPtr<ITypeLib> library;
      UINT index = 0;
      if (SUCCEEDED(coclass->GetContainingTypeLib(library.put(), &index)) && library) {
        library->GetTypeInfoOfGuid(iid, found.info.put());
      }
    }
    return S_OK;
  }
  if (FAILED(class_hr)) return class_hr;
  return DefaultSource(coclass.get(), found);
}

}  // namespace container
