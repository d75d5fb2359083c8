// The installers' custom action for the feature of a control bound to the reader maker's
// libraries (Cardlet). The control binds to them when it loads, so on a workstation
// without them it cannot even be created: the feature is installed only where every one
// of them is found, in the install folder or on the search path (PATH). The installer
// source names the feature and the libraries (properties MAKER_LIBRARIES_FEATURE and
// MAKER_LIBRARIES, ';'-separated, from the controls table), and does not run this action
// when CARDLET_FORCE=1 asks for the feature.
//
// Runs after CostFinalize, when the install folder is resolved and feature states may
// still change. It never fails the install: at worst the feature stays off, and the
// verbose log (/l*v) says which library was missing.
#include <windows.h>
#include <msi.h>
#include <msiquery.h>

#include <string>
#include <vector>

namespace {

// A handle of the installer's, closed when it goes.
class MsiRecord {
 public:
  explicit MsiRecord(UINT fields) : handle_(MsiCreateRecord(fields)) {}
  ~MsiRecord() {
    if (handle_) MsiCloseHandle(handle_);
  }
  MsiRecord(const MsiRecord&) = delete;
  MsiRecord& operator=(const MsiRecord&) = delete;
  MSIHANDLE get() const { return handle_; }

 private:
  MSIHANDLE handle_;
};

// Reads a text of the installer's by the two-call protocol (size, then text); empty
// when there is none.
template <typename Read>
std::wstring InstallerText(Read read) {
  wchar_t probe[1] = L"";
  DWORD size = 0;
  UINT rc = read(probe, &size);
  if (rc != ERROR_MORE_DATA && rc != ERROR_SUCCESS) return std::wstring();
  std::wstring text(size + 1, L'\0');
  size = static_cast<DWORD>(text.size());
  if (read(&text[0], &size) != ERROR_SUCCESS) return std::wstring();
  text.resize(size);
  return text;
}

std::wstring Property(MSIHANDLE install, const wchar_t* name) {
  return InstallerText([&](wchar_t* buffer, DWORD* size) { return MsiGetPropertyW(install, name, buffer, size); });
}

std::wstring TargetPath(MSIHANDLE install, const wchar_t* folder) {
  return InstallerText([&](wchar_t* buffer, DWORD* size) { return MsiGetTargetPathW(install, folder, buffer, size); });
}

std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator) {
  std::vector<std::wstring> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::wstring::npos) end = text.size();
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool IsFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring EnvironmentPath() {
  const DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  if (size == 0) return std::wstring();
  std::wstring path(size, L'\0');
  path.resize(GetEnvironmentVariableW(L"PATH", &path[0], size));
  return path;
}

bool Found(const std::wstring& folder, const std::wstring& search_path, const std::wstring& name) {
  if (!folder.empty()) {
    std::wstring in_folder = folder;
    if (in_folder.back() != L'\\') in_folder += L'\\';
    if (IsFile(in_folder + name)) return true;
  }
  if (search_path.empty()) return false;
  wchar_t found[MAX_PATH];
  return SearchPathW(search_path.c_str(), name.c_str(), nullptr, MAX_PATH, found, nullptr) != 0;
}

void Log(MSIHANDLE install, const std::wstring& text) {
  MsiRecord record(0);
  if (!record.get()) return;
  MsiRecordSetStringW(record.get(), 0, text.c_str());
  MsiProcessMessage(install, INSTALLMESSAGE_INFO, record.get());
}

}  // namespace

extern "C" __declspec(dllexport) UINT __stdcall FeatureByMakerLibraries(MSIHANDLE install) {
  const std::wstring feature = Property(install, L"MAKER_LIBRARIES_FEATURE");
  const std::wstring folder = TargetPath(install, L"INSTALLDIR");
  const std::wstring search_path = EnvironmentPath();
  for (const std::wstring& name : Split(Property(install, L"MAKER_LIBRARIES"), L';')) {
    if (Found(folder, search_path, name)) continue;
    Log(install, L"The reader maker's " + name + L" is neither in " + folder +
                     L" nor on the path: the feature " + feature + L" is not installed");
    MsiSetFeatureStateW(install, feature.c_str(), INSTALLSTATE_ABSENT);
    return ERROR_SUCCESS;
  }
  Log(install, L"The reader maker's libraries are found: the feature " + feature + L" is installed");
  return ERROR_SUCCESS;
}
