#include "serial_control_installer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "text/runtime_error.h"

namespace plover {
namespace {

// A system folder as a map of file names to bytes and attributes, and the resource and
// the programs started, recorded.
class FakeSystem : public InstallerServices {
 public:
  struct File {
    Bytes bytes;
    uint32_t attributes = 0;  // read-only 1, hidden 2, system 4, folder 16
  };

  void GetSystemDirectory(char* buffer, unsigned size) override {
    if (folder.size() < size) std::memcpy(buffer, folder.c_str(), folder.size() + 1);
  }
  bool FileExists(const std::string& path, uint32_t attributeMask) override {
    lookups.push_back(path);
    const auto found = files.find(path);
    if (found == files.end() || (found->second.attributes & 16)) return false;
    return (found->second.attributes & ~attributeMask & 7) == 0;
  }
  std::optional<Bytes> LoadCustomResource(int32_t number) override {
    const auto found = resources.find(number);
    if (found == resources.end()) return std::nullopt;
    return found->second;
  }
  void WriteNewFile(const std::string& path, const Bytes& bytes) override { files[path] = {bytes, 0}; }
  void StartProgram(const std::string& application, const std::string& commandLine) override {
    started.push_back({application, commandLine});
  }

  std::string folder = "C:\\windows\\system32";
  std::map<std::string, File> files;
  std::map<int32_t, Bytes> resources;
  std::vector<std::string> lookups;
  std::vector<std::pair<std::string, std::string>> started;
};

const char kTarget[] = "C:\\windows\\system32\\MSCOMM32.OCX";

TEST(GetSystemFolder, TheTextBeforeTheFirstNul) {
  FakeSystem system;
  EXPECT_EQ(GetSystemFolder(system), "C:\\windows\\system32");
  system.folder = std::string(300, 'x');  // does not fit: the buffer stays all NULs
  EXPECT_EQ(GetSystemFolder(system), "");
}

TEST(EnsureSerialControl, PresentFileOfAnyAttributeIsLeftAlone) {
  for (uint32_t attributes : {0u, 1u, 2u, 4u, 7u}) {
    SCOPED_TRACE(attributes);
    FakeSystem system;
    system.files[kTarget] = {{0x4D, 0x5A}, attributes};
    system.resources[101] = {1, 2, 3};
    EXPECT_TRUE(EnsureSerialControl(system, "MSCOMM32.OCX", 101));
    EXPECT_EQ(system.lookups, std::vector<std::string>{kTarget});
    EXPECT_EQ(system.files[kTarget].bytes, (Bytes{0x4D, 0x5A}));
    EXPECT_TRUE(system.started.empty());
  }
}

TEST(EnsureSerialControl, MissingFileWithoutAnEmbeddedCopyIsTheMissingResourceError) {
  FakeSystem system;
  system.files["C:\\windows\\system32\\MSCOMM32.OCX\\"] = {{}, 16};  // a folder does not count
  system.resources[102] = {1};
  try {
    EnsureSerialControl(system, "MSCOMM32.OCX", 101);
    ADD_FAILURE() << "expected the missing-resource error";
  } catch (const rt::RuntimeError& e) {
    EXPECT_EQ(e.number(), 326);
  }
  EXPECT_EQ(system.files.size(), 1u);
  EXPECT_TRUE(system.started.empty());
}

TEST(EnsureSerialControl, MissingFileIsWrittenFromTheCopyAndRegistrationStartedSafely) {
  FakeSystem system;
  system.folder = "C:\\Program Files\\sys";
  const Bytes copy{0x4D, 0x5A, 0x00, 0x0A, 0x0D, 0xFF, 0x00};
  system.resources[101] = copy;
  EXPECT_FALSE(EnsureSerialControl(system, "MSCOMM32.OCX", 101));
  const std::string target = "C:\\Program Files\\sys\\MSCOMM32.OCX";
  ASSERT_EQ(system.files.count(target), 1u);
  EXPECT_EQ(system.files[target].bytes, copy);
  // The program by its full path, so none elsewhere on the search path runs in its place;
  // the target quoted, so the blank in the folder cannot split it.
  ASSERT_EQ(system.started.size(), 1u);
  EXPECT_EQ(system.started[0].first, "C:\\Program Files\\sys\\Regsvr32.exe");
  EXPECT_EQ(system.started[0].second, "Regsvr32.exe   \"C:\\Program Files\\sys\\MSCOMM32.OCX\" /s");
}

}  // namespace
}  // namespace plover
