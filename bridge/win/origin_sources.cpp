#include "origin_sources.h"

#include <windows.h>

#include "file_reader.h"
#include "suite_version.h"
#include "wide_text.h"

namespace devicebridge {
namespace {

const wchar_t kPolicyKey[] = L"Software\\Policies\\" SUITE_COMPANY_TEXT L"\\DeviceBridge";
const wchar_t kPolicyValue[] = L"AllowedOrigins";

}  // namespace

std::vector<std::string> SplitOrigins(std::string_view text) {
  std::vector<std::string> origins;
  size_t i = 0;
  while (i < text.size()) {
    const size_t end = text.find_first_of(" \t;\r\n", i);
    const size_t stop = end == std::string_view::npos ? text.size() : end;
    if (stop > i) origins.emplace_back(text.substr(i, stop - i));
    i = stop + 1;
  }
  return origins;
}

std::vector<std::string> PolicyOrigins() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPolicyKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return {};
  }
  DWORD type = 0;
  DWORD bytes = 0;
  std::wstring data;
  if (RegQueryValueExW(key, kPolicyValue, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
      bytes > 0) {
    data.assign(bytes / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key, kPolicyValue, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &bytes) != ERROR_SUCCESS) {
      data.clear();
    }
    data.resize(bytes / sizeof(wchar_t));
  }
  RegCloseKey(key);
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
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);  // a byte-order mark
  std::vector<std::string> origins;
  size_t i = 0;
  while (i < bytes.size()) {
    const size_t end = bytes.find('\n', i);
    const size_t stop = end == std::string::npos ? bytes.size() : end;
    std::string_view line(bytes.data() + i, stop - i);
    line = line.substr(0, line.find('#'));
    for (auto& origin : SplitOrigins(line)) origins.push_back(origin);
    i = stop + 1;
  }
  return origins;
}

}  // namespace devicebridge
