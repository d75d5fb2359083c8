#pragma once
// The ambient properties the host's site answers, as a browser's would: the control
// runs in user mode, in the user's locale, with the window's colours and font.
#include <windows.h>
#include <oaidl.h>

namespace container {

// Fills `value` for a known ambient DISPID and returns S_OK, or DISP_E_MEMBERNOTFOUND.
HRESULT ReadAmbientProperty(DISPID id, VARIANT& value);

}  // namespace container
