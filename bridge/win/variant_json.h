#pragma once
// Script values (JSON) to VARIANTs and back, as a script engine converts them: strings
// are BSTRs, an integer in the 32-bit range is a VT_I4, any other number a VT_R8.
#include <windows.h>
#include <oleauto.h>

#include "core/object_host.h"

namespace devicebridge {

// Fills `out` (empty on entry) with a VARIANT that owns its value. Arrays and objects
// give DISP_E_TYPEMISMATCH.
HRESULT ToVariant(const bridge::Value& value, VARIANT& out);

// A VARIANT's value as a script sees it; by-reference values are followed. Types a
// script has no form for are turned into text (VariantChangeType), else null.
bridge::Value FromVariant(const VARIANT& value);

}  // namespace devicebridge
