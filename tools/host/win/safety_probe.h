#pragma once
// Asks a new control whether it is safe for scripting and for initialisation, the way a
// browser does, and logs every answer: IObjectSafety (Get, then Set) for IDispatch and
// IPersistPropertyBag, or the component categories it is registered with.
#include <windows.h>

namespace host {

void ProbeSafety(IUnknown* control, const CLSID& clsid);

}  // namespace host
