#include "errors.h"

#include <oleauto.h>

#include "bstr.h"
#include "com_ptr.h"

namespace ax {
namespace {

thread_local ErrorRecord t_record;

}  // namespace

std::wstring Widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring wide(size_t(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), n);
  return wide;
}

HRESULT ReportError(int32_t number, const std::string& description) {
  const HRESULT hr = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, number & 0xFFFF);
  t_record.hr = hr;
  t_record.description = Widen(description);
  ComPtr<ICreateErrorInfo> create;
  if (SUCCEEDED(CreateErrorInfo(create.Put()))) {
    create->SetDescription(const_cast<LPOLESTR>(t_record.description.c_str()));
    ComPtr<IErrorInfo> info = create.As<IErrorInfo>(IID_IErrorInfo);
    SetErrorInfo(0, info.Get());
  }
  return hr;
}

ErrorRecord TakeErrorRecord() {
  ErrorRecord record = std::move(t_record);
  t_record = {};
  return record;
}

void ClearErrorRecord() { t_record = {}; }

}  // namespace ax
