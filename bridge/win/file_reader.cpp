#include "file_reader.h"

#include <windows.h>

#include "win/unique_handle.h"

namespace devicebridge {

bool ReadWholeFile(const std::wstring& path, std::string& bytes) {
  constexpr LONGLONG kMostBytes = 16 * 1024 * 1024;  // the served files are small
  win::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart > kMostBytes) return false;
  bytes.assign(static_cast<size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  if (!bytes.empty() &&
      (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
       read != bytes.size())) {
    return false;
  }
  return true;
}

}  // namespace devicebridge
