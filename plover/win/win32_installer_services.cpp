#include "win32_installer_services.h"

#include <vector>

#include "text/runtime_error.h"
#include "win/unique_handle.h"

namespace plover {
namespace {

constexpr rt::ErrorKind kPathFileAccessError{75, "Path/File access error"};
constexpr rt::ErrorKind kFileNotFound{53, "File not found"};

}  // namespace

void Win32InstallerServices::GetSystemDirectory(char* buffer, unsigned size) { GetSystemDirectoryA(buffer, size); }

bool Win32InstallerServices::FileExists(const std::string& path, uint32_t attributeMask) {
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  const DWORD special = found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  return (special & ~attributeMask) == 0;
}

std::optional<Bytes> Win32InstallerServices::LoadCustomResource(int32_t number) {
  HRSRC found = FindResourceA(module_, MAKEINTRESOURCEA(number), "CUSTOM");
  if (!found) return std::nullopt;
  HGLOBAL loaded = LoadResource(module_, found);
  const DWORD size = SizeofResource(module_, found);
  const auto* data = static_cast<const uint8_t*>(loaded ? LockResource(loaded) : nullptr);
  if (!data) return std::nullopt;
  return Bytes(data, data + size);
}

void Win32InstallerServices::WriteNewFile(const std::string& path, const Bytes& bytes) {
  win::UniqueHandle file(
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) rt::Raise(kPathFileAccessError);
  DWORD written = 0;
  if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
      written != bytes.size())
    rt::Raise(kPathFileAccessError);
}

void Win32InstallerServices::StartProgram(const std::string& application, const std::string& commandLine) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  if (!CreateProcessA(application.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    rt::Raise(kFileNotFound);
  // Not waited for: its outcome is not examined.
  const win::UniqueHandle thread(process.hThread);
  const win::UniqueHandle started(process.hProcess);
}

}  // namespace plover
