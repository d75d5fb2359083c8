#include "script_error.h"

#include <cstdio>

#include "local_memory.h"
#include "wide_text.h"

namespace devicebridge {

std::string SystemMessage(HRESULT hr) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  const LocalMemory<wchar_t> owned(buffer);
  std::wstring text(buffer ? buffer : L"", buffer ? length : 0);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.pop_back();
  }
  if (text.empty()) {
    // No words for it on this system (Wine has few for the automation errors): its number.
    char number[24];
    std::snprintf(number, sizeof number, "Error 0x%08lX", static_cast<unsigned long>(hr));
    return number;
  }
  return ToUtf8(text);
}

bridge::ScriptError ScriptErrorOf(HRESULT hr, EXCEPINFO& excep) {
  bridge::ScriptError error;
  if (hr != DISP_E_EXCEPTION) {
    error.number = static_cast<std::int32_t>(hr);
    error.description = SystemMessage(hr);
    return error;
  }
  if (excep.pfnDeferredFillIn) {
    excep.pfnDeferredFillIn(&excep);
    excep.pfnDeferredFillIn = nullptr;  // filled once
  }
  // A control's own error code n shows as 0x800A0000 + n, as the script engines map it.
  error.number = excep.wCode != 0
                     ? static_cast<std::int32_t>(0x800A0000u | excep.wCode)
                     : static_cast<std::int32_t>(excep.scode);
  error.description = ToUtf8(excep.bstrDescription);
  error.source = ToUtf8(excep.bstrSource);
  return error;
}

}  // namespace devicebridge
