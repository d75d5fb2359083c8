#pragma once
// Between the script's arguments, VARIANTs and the log's values.
#include <windows.h>
#include <oleauto.h>

#include <vector>

#include "../core/logged_value.h"
#include "../core/script_arg.h"

namespace host {

// Fills `out` (which must be empty) with a VARIANT that owns its value.
HRESULT ToVariant(const ScriptArg& arg, VARIANT& out);

// Takes a VARIANT apart for the log; by-reference values are followed (a null or
// self-referring pointer is reported, never dereferenced).
LoggedValue FromVariant(const VARIANT& value);

// The arguments of one Invoke: DISPPARAMS wants them last first. A ref: argument is
// passed as VT_BYREF|VT_VARIANT pointing at a VARIANT the host owns, which the callee
// may change; the changed value can be read back afterwards.
class CallArguments {
 public:
  CallArguments() = default;
  CallArguments(const CallArguments&) = delete;
  CallArguments& operator=(const CallArguments&) = delete;
  ~CallArguments();

  HRESULT Prepare(const std::vector<ScriptArg>& args);
  DISPPARAMS Params();
  // For a `ref:` argument (index in script order): the value it holds now.
  const VARIANT* ReferencedValue(size_t index) const;

 private:
  std::vector<VARIANT> passed_;   // last argument first, as DISPPARAMS wants
  std::vector<VARIANT> holders_;  // one for each argument; only ref: ones are used
  std::vector<bool> by_ref_;
};

}  // namespace host
