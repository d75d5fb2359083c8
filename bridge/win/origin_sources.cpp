#include "origin_sources.h"

#include <windows.h>

#include <utility>

#include "file_reader.h"
#include "local_memory.h"
#include "core/origin_text.h"
#include "suite_version.h"
#include "wide_text.h"

namespace devicebridge {
namespace {

struct OriginKey {
  const wchar_t* path;
  REGSAM view;
};
// Group policy's key, in the 64-bit view where policy is written (also for the 32-bit
// program); and the installer's own (the MSI's BRIDGE_ALLOWED_ORIGINS), in the program's
// own view, where the MSI of its architecture writes it. Group policy owns the first, so
// the installer writes and removes only the second.
const OriginKey kOriginKeys[] = {
    {L"Software\\Policies\\" SUITE_COMPANY_TEXT L"\\DeviceBridge", KEY_WOW64_64KEY},
    {L"Software\\" SUITE_COMPANY_TEXT L"\\DeviceBridge", 0},
};
const wchar_t kPolicyValue[] = L"AllowedOrigins";

std::vector<std::string> KeyOrigins(const OriginKey& origin_key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, origin_key.path, 0, KEY_QUERY_VALUE | origin_key.view, &opened) !=
      ERROR_SUCCESS) {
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
      for (auto& origin : bridge::SplitOrigins(ToUtf8(data.substr(i, stop - i)))) origins.push_back(origin);
      i = stop + 1;
    }
  } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
    const size_t end = data.find(L'\0');
    origins = bridge::SplitOrigins(ToUtf8(data.substr(0, end)));
  }
  return origins;
}

}  // namespace

std::vector<std::string> PolicyOrigins() {
  std::vector<std::string> origins;
  for (const OriginKey& key : kOriginKeys) {
    for (auto& origin : KeyOrigins(key)) origins.push_back(std::move(origin));
  }
  return origins;
}

std::vector<std::string> FileOrigins(const std::wstring& path) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return {};
  return bridge::OriginsOfFile(bytes);
}

}  // namespace devicebridge
