#pragma once
// Finds a control's default event interface the way a browser does: first
// IProvideClassInfo2::GetGUID, then the default source interface of the coclass type
// info (from IProvideClassInfo, or from the type library behind its IDispatch).
#include <windows.h>
#include <oaidl.h>

#include "win/com_ptr.h"

namespace container {

struct EventInterface {
  IID iid{};
  win::ComPtr<ITypeInfo> info;  // may be empty when only the IID is known
};

HRESULT FindEventInterface(IUnknown* control, const CLSID& clsid, EventInterface& found);

}  // namespace container
