#include "log_file.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdio>

#include "local_memory.h"

namespace devicebridge {
namespace {

std::wstring LocalAppData() {
  PWSTR folder = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder);
  const TaskMemString owned(folder);
  return SUCCEEDED(hr) && folder ? std::wstring(folder) : std::wstring();
}

std::string TimeStamp() {
  SYSTEMTIME now{};
  GetSystemTime(&now);
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.%03uZ", now.wYear, now.wMonth,
                now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
  return text;
}

}  // namespace

LogFile::LogFile() {
  const std::wstring base = LocalAppData();
  if (base.empty()) return;
  const std::wstring folder = base + L"\\DeviceBridge";
  CreateDirectoryW(folder.c_str(), nullptr);  // fails harmlessly when it exists
  path_ = folder + L"\\devicebridge.log";
  file_.reset(CreateFileW(path_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

void LogFile::Write(const std::string& line) {
  const std::string record = TimeStamp() + " " + line + "\r\n";
  std::lock_guard<std::mutex> lock(mutex_);
  if (!file_) return;
  DWORD written = 0;
  WriteFile(file_.get(), record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
}

}  // namespace devicebridge
