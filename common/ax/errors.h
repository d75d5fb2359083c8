#pragma once
// Run-time errors at the COM boundary. A method body runs inside Guard: an
// rt::RuntimeError becomes the HRESULT 0x800A0000 + number with an error record (the
// description) that Invoke turns into EXCEPINFO and that vtable callers read through
// GetErrorInfo. No exception ever leaves a COM method.
#include <windows.h>
#include <oaidl.h>

#include <new>
#include <string>

#include "text/runtime_error.h"

namespace ax {

struct ErrorRecord {
  HRESULT hr = S_OK;
  std::wstring description;
};

// Records the error of the method running on this thread and returns its HRESULT.
HRESULT ReportError(int32_t number, const std::string& description);
// Takes the record left by the method that just returned (empty if none).
ErrorRecord TakeErrorRecord();
void ClearErrorRecord();
// A recorded run-time error as the caller's EXCEPINFO: its HRESULT as scode and its
// description; returns DISP_E_EXCEPTION, what Invoke then answers.
HRESULT ToExcepInfo(const ErrorRecord& record, EXCEPINFO& exception);

template <typename Body>
HRESULT Guard(Body&& body) noexcept {
  try {
    return body();
  } catch (const rt::RuntimeError& e) {
    return ReportError(e.number(), e.description());
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

}  // namespace ax
