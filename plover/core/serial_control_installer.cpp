#include "serial_control_installer.h"

#include <vector>

#include "text/runtime_error.h"

namespace plover {
namespace {

constexpr unsigned kSystemFolderBuffer = 260;
constexpr char kSeparator[] = "\\";
constexpr char kRegistrationProgram[] = "Regsvr32.exe";
constexpr char kAfterProgram[] = "   ";
constexpr char kSilentSwitch[] = " /s";
constexpr rt::ErrorKind kResourceNotFound{326, "Resource with identifier not found"};

}  // namespace

std::string GetSystemFolder(InstallerServices& services) {
  std::vector<char> buffer(kSystemFolderBuffer, '\0');
  services.GetSystemDirectory(buffer.data(), kSystemFolderBuffer);
  std::string folder(buffer.data(), buffer.size());
  return folder.substr(0, folder.find('\0'));
}

std::string RegistrationProgram(const std::string& folder) { return folder + kSeparator + kRegistrationProgram; }

std::string RegistrationCommandLine(const std::string& target) {
  return std::string(kRegistrationProgram) + kAfterProgram + "\"" + target + "\"" + kSilentSwitch;
}

bool EnsureSerialControl(InstallerServices& services, const std::string& fileName, int32_t resourceNumber) {
  const std::string folder = GetSystemFolder(services);
  const std::string target = folder + kSeparator + fileName;
  if (services.FileExists(target, kPresenceAttributes)) return true;
  const std::optional<Bytes> copy = services.LoadCustomResource(resourceNumber);
  if (!copy) rt::Raise(kResourceNotFound);
  services.WriteNewFile(target, *copy);
  services.StartProgram(RegistrationProgram(folder), RegistrationCommandLine(target));
  return false;
}

}  // namespace plover
