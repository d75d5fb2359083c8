#pragma once
// Where the test bed is and what it holds: the Wine environment that tools/wine/env.sh
// defines (read once, so scripts and tests can never disagree), the prefix, the
// Windows build trees of both architectures and the programs in them.
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "testbed/process.h"

namespace testbed {

namespace fs = std::filesystem;

enum class Arch { kWin32, kWin64 };
inline constexpr Arch kArchs[] = {Arch::kWin32, Arch::kWin64};
// "win32" / "win64": also the names of the presets and their build directories.
const char* ArchName(Arch arch);
// So test frameworks print "win32" rather than the bytes of the value.
void PrintTo(Arch arch, std::ostream* os);

using Variables = std::vector<std::pair<std::string, std::string>>;

class TestBed {
 public:
  // The test bed of this source tree (TESTBED_SOURCE_DIR, else the tree this library
  // was built from), on the bed that env.sh picks for this process: the one ctest
  // handed the test (CTEST_RESOURCE_GROUP_0_WINEBED), else TESTBED_BED, else bed 0.
  // Every Wine process of the test runs on that bed's prefix, HOME, display and audio file.
  static const TestBed& Get();

  const fs::path& source_dir() const { return source_dir_; }
  const fs::path& prefix() const { return prefix_; }
  // The number of the bed ("0" when read by hand without TESTBED_BED).
  const std::string& bed() const { return bed_; }
  const std::vector<std::string>& wine_env() const { return wine_env_; }

  // TESTBED_WIN32_DIR / TESTBED_WIN64_DIR, else <source>/build/win32 and build/win64.
  fs::path ArchDir(Arch arch) const;
  fs::path HostExe(Arch arch) const;
  // A file of the arch's build tree, e.g. Artefact(arch, "wren/win/Wren.ocx").
  fs::path Artefact(Arch arch, const std::string& relative) const;

  // Empty when the prefix is prepared, the test bed's Xvfb runs and every file given
  // exists; otherwise a message that says what is missing and how to prepare it.
  std::string WhatIsMissing(const std::vector<fs::path>& files) const;

  // `wine <args>` in the test bed's environment, with some variables replaced.
  ProcessLaunch Wine(std::vector<std::string> args, Duration timeout,
                   const Variables& vars = {}) const;

  // The arch's own copy of a program of the Windows system folder:
  // C:\windows\syswow64\<exe> for win32, C:\windows\system32\<exe> for win64.
  static std::string SystemProgram(Arch arch, const std::string& exe);

 private:
  TestBed();

  fs::path source_dir_;
  std::string load_error_;
  std::vector<std::string> wine_env_;
  fs::path prefix_;
  std::string bed_;
};

}  // namespace testbed
