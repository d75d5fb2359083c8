#include "origin_sources.h"

#include <windows.h>

#include "file_reader.h"
#include "local_memory.h"
#include "origin_text.h"
#include "suite_version.h"
#include "wide_text.h"

namespace devicebridge {
namespace {

const wchar_t kPolicyKey[] = L"Software\\Policies\\" SUITE_COMPANY_TEXT L"\\DeviceBridge";
const wchar_t kPolicyValue[] = L"AllowedOrigins";

}  // namespace

std::vector<std::string> PolicyOrigins() {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPolicyKey, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) {
    return {};
  }
  const RegistryKey key(opened);
  DWORD type = 0;
  DWORD bytes = 0;
  std::wstring data;
  if (RegQueryValueExW(key.get(), kPolicyValue, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
      bytes > 0) {
    data.assign(bytes / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key.get(), kPolicyValue, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &bytes) != ERROR_SUCCESS) {
      data.clear();
    }
    data.resize(bytes / sizeof(wchar_t));
  }
  std::vector<std::string> origins;
  if (type == REG_MULTI_SZ) {
    // Strings one after the other, each ending in a NUL; each may still hold several.
    size_t i = 0;
    while (i < data.size()) {
      const size_t end = data.find(L'\0', i);
      const size_t stop = end == std::wstring::npos ? data.size() : end;
      for (auto& origin : SplitOrigins(ToUtf8(data.substr(i, stop - i)))) origins.push_back(origin);
      i = stop + 1;
    }
  } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
    const size_t end = data.find(L'\0');
    origins = SplitOrigins(ToUtf8(data.substr(0, end)));
  }
  return origins;
}

std::vector<std::string> FileOrigins(const std::wstring& path) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return {};
  return OriginsOfFile(bytes);
}

}  // namespace devicebridge
