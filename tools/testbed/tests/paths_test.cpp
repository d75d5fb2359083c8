#include "testbed/paths.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "testbed/test_bed.h"

namespace testbed {
namespace {

TEST(Paths, UnixPathsBecomeZDrivePaths) {
  struct Case {
    const char* unix_path;
    const char* windows_path;
  };
  const Case cases[] = {
      {"/", "Z:\\"},
      {"/tmp/a b/script.txt", "Z:\\tmp\\a b\\script.txt"},
      {"/x/./y/../z/", "Z:\\x\\z"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToWindowsPath(c.unix_path), c.windows_path) << c.unix_path;
  EXPECT_EQ(ToWindowsPath("rel/f"), ToWindowsPath(fs::current_path() / "rel/f"));
}

TEST(Paths, TempDirIsFreshAndGoneAfterwards) {
  fs::path where;
  {
    TempDir dir("a/b c");
    where = dir.path();
    EXPECT_TRUE(fs::is_directory(where));
    EXPECT_TRUE(fs::is_empty(where));
    EXPECT_EQ(where.filename().string().rfind("testbed-a_b_c-", 0), 0u) << where;
    fs::path f = dir.WriteFile("sub.txt", std::string("x\0y", 3));
    EXPECT_EQ(ReadFile(f), std::string("x\0y", 3));
    TempDir other("a/b c");
    EXPECT_NE(other.path(), where);
  }
  EXPECT_FALSE(fs::exists(where));
}

TEST(Paths, AMovedTempDirIsRemovedOnceByItsNewOwner) {
  fs::path where;
  {
    TempDir first;
    where = first.path();
    TempDir second(std::move(first));
    EXPECT_EQ(second.path(), where);
  }
  EXPECT_FALSE(fs::exists(where));
}

TEST(Paths, LinesAppendedSideBySideStayWhole) {
  // Four writers at once, as tests running side by side add their figures to one file.
  TempDir dir;
  const fs::path file = dir / "figures.txt";
  constexpr int kWriters = 4, kLines = 200;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&file, w] {
      for (int i = 0; i < kLines; ++i) {
        EXPECT_TRUE(AppendLine(file, "writer " + std::to_string(w) + " " + std::string(300, 'a' + w)));
      }
    });
  }
  for (auto& t : writers) t.join();
  const auto lines = SplitLines(ReadFile(file));
  ASSERT_EQ(lines.size(), size_t{kWriters * kLines});
  std::map<std::string, int> counts;
  for (const auto& line : lines) ++counts[line];
  ASSERT_EQ(counts.size(), size_t{kWriters}) << "a line was torn or mixed with another";
  for (int w = 0; w < kWriters; ++w) {
    EXPECT_EQ(counts["writer " + std::to_string(w) + " " + std::string(300, 'a' + w)], kLines);
  }
  // A line given with its end gets no second one.
  const fs::path ended = dir / "ended.txt";
  ASSERT_TRUE(AppendLine(ended, "one\n"));
  EXPECT_EQ(ReadFile(ended), "one\n");
  EXPECT_FALSE(AppendLine(dir / "missing-folder" / "x.txt", "x"));
}

TEST(TestBedEnvironment, KeepsWineAwayFromThePersonsFiles) {
  const TestBed& bed = TestBed::Get();
  const auto& env = bed.wine_env();
  ASSERT_FALSE(env.empty()) << bed.WhatIsMissing({});
  auto prefix = LookupVariable(env, "WINEPREFIX").value_or("");
  auto home = LookupVariable(env, "HOME").value_or("");
  // Under tools/wine/run.sh HOME is already Wine's; the person's is kept aside.
  const char* user_home = std::getenv("TESTBED_USER_HOME");
  if (!user_home || !*user_home) user_home = std::getenv("HOME");
  EXPECT_EQ(prefix, bed.prefix().string());
  EXPECT_NE(prefix.find("wineprefix"), std::string::npos) << prefix;
  if (user_home) {
    EXPECT_NE(prefix, std::string(user_home) + "/.wine");
    EXPECT_NE(home, user_home);
  }
  EXPECT_NE(LookupVariable(env, "WINEDLLOVERRIDES").value_or("").find("mscoree="),
            std::string::npos);
}

TEST(TestBedEnvironment, NamesWhatIsMissing) {
  const TestBed& bed = TestBed::Get();
  std::string message = bed.WhatIsMissing({"/nonexistent/host.exe"});
  EXPECT_NE(message.find("not ready"), std::string::npos) << message;
  EXPECT_NE(message.find("/nonexistent/host.exe"), std::string::npos) << message;
  EXPECT_NE(message.find("tools/wine/testbed.sh up"), std::string::npos) << message;
}

TEST(TestBedEnvironment, EachArchHasItsOwnBuildTreeAndSystemPrograms) {
  const TestBed& bed = TestBed::Get();
  if (!std::getenv("TESTBED_WIN32_DIR")) {
    EXPECT_EQ(bed.HostExe(Arch::kWin32), bed.source_dir() / "build/win32/tools/host/host.exe");
  }
  EXPECT_EQ(TestBed::SystemProgram(Arch::kWin32, "regsvr32.exe"),
            "C:\\windows\\syswow64\\regsvr32.exe");
  EXPECT_EQ(TestBed::SystemProgram(Arch::kWin64, "cscript.exe"),
            "C:\\windows\\system32\\cscript.exe");
}

}  // namespace
}  // namespace testbed
