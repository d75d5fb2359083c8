#pragma once
// Between the script's arguments, VARIANTs and the log's values.
#include <windows.h>
#include <oleauto.h>

#include <vector>

#include "../core/logged_value.h"
#include "../core/script_arg.h"
#include "container/invoke_arguments.h"

namespace host {

// Fills `out` (which must be empty) with a VARIANT that owns its value.
HRESULT ToVariant(const ScriptArg& arg, VARIANT& out);

// Takes a VARIANT apart for the log; by-reference values are followed (a null or
// self-referring pointer is reported, never dereferenced).
LoggedValue FromVariant(const VARIANT& value);

// Fills `out` (sized for `args`) from the script's arguments: a ref: argument is passed
// as VT_BYREF|VT_VARIANT pointing at a VARIANT `out` owns, which the callee may change;
// the changed value can be read back afterwards.
HRESULT PrepareArguments(const std::vector<ScriptArg>& args, container::InvokeArguments& out);

}  // namespace host
