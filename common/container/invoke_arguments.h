#pragma once
// The arguments of one IDispatch::Invoke, owned for the call's length. DISPPARAMS wants
// them last first; callers fill them in script order. A by-reference argument is passed
// as a VT_BYREF pointer to a holder owned here, which the callee may change and which is
// read back afterwards.
#include <windows.h>
#include <oleauto.h>

#include <cstddef>
#include <vector>

namespace container {

class InvokeArguments {
 public:
  // `count` arguments, all empty until filled.
  explicit InvokeArguments(std::size_t count);
  InvokeArguments(const InvokeArguments&) = delete;
  InvokeArguments& operator=(const InvokeArguments&) = delete;
  ~InvokeArguments();

  // The argument at `index` (script order), passed by value: the caller fills it.
  VARIANT& ByValue(std::size_t index) { return passed_[passed_.size() - 1 - index]; }
  // The holder of the argument at `index`: the caller fills it, then calls PassByReference.
  VARIANT& Holder(std::size_t index) { return holders_[index]; }
  // Passes the holder at `index` by reference as `type` (VT_VARIANT: a reference to the
  // VARIANT itself; another type: the holder is changed to it and its value referenced).
  HRESULT PassByReference(std::size_t index, VARTYPE type);

  DISPPARAMS Params();
  // For an argument passed by reference: the value it holds now; else null.
  const VARIANT* Referenced(std::size_t index) const;

 private:
  // Sized once: `passed_` entries point into `holders_`, which must never move.
  std::vector<VARIANT> passed_;
  std::vector<VARIANT> holders_;
  std::vector<bool> by_ref_;
};

}  // namespace container
