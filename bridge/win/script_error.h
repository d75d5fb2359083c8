#pragma once
// A failed IDispatch::Invoke as a script sees it: the number JScript shows as e.number,
// and the error's own text and source.
#include <windows.h>
#include <oaidl.h>

#include "core/object_host.h"

namespace devicebridge {

// `excep` is read (its deferred fill-in run once) only for DISP_E_EXCEPTION; the caller
// still owns and frees it.
bridge::ScriptError ScriptErrorOf(HRESULT hr, EXCEPINFO& excep);

// The system's text for an HRESULT, without the trailing line break; "Error 0x..."
// when the system has none.
std::string SystemMessage(HRESULT hr);

}  // namespace devicebridge
