// tools/wine/env.sh picks the bed of a test: the one ctest handed it, else TESTBED_BED,
// else bed 0; a child on another bed than its parent gets its own bed's places, and
// places set by hand stay.
#include <gtest/gtest.h>

#include <string>

#include "testbed/process.h"
#include "testbed/test_bed.h"

namespace testbed {
namespace {

// The environment env.sh makes from `base` plus `vars`, in a build tree of its own.
std::vector<std::string> BedEnvironment(std::vector<std::string> base, const Variables& vars) {
  const fs::path run = TestBed::Get().source_dir() / "tools/wine/run.sh";
  ProcessLaunch launch{{"bash", run.string(), "env", "-0"}, {}, {}, Duration(20000)};
  launch.env = WithVariables(std::move(base), vars);
  ProcessResult r = RunProcess(launch);
  EXPECT_EQ(r.exit_code, 0) << r.Describe(launch);
  std::vector<std::string> env;
  for (size_t start = 0; start < r.out.size();) {
    size_t end = r.out.find('\0', start);
    if (end == std::string::npos) end = r.out.size();
    if (end > start) env.push_back(r.out.substr(start, end - start));
    start = end + 1;
  }
  return env;
}

std::string Get(const std::vector<std::string>& env, const std::string& name) {
  return LookupVariable(env, name).value_or("<unset>");
}

// A base environment without anything of a test bed or of ctest in it.
std::vector<std::string> CleanBase() {
  std::vector<std::string> base;
  for (const std::string& entry : CurrentEnvironment()) {
    if (entry.rfind("TESTBED_", 0) == 0 || entry.rfind("_TESTBED_", 0) == 0 ||
        entry.rfind("CTEST_RESOURCE_", 0) == 0 || entry.rfind("WINE", 0) == 0) {
      continue;
    }
    base.push_back(entry);
  }
  return base;
}

const std::string kBuild = "/nonexistent/build";

struct BedCase {
  const char* name;
  Variables vars;
  const char* bed;
};

TEST(BedEnvironment, TheBedIsCtestsElseTheOneNamedElseTheFirst) {
  const BedCase cases[] = {
      {"nothing said", {}, "0"},
      {"TESTBED_BED", {{"TESTBED_BED", "2"}}, "2"},
      {"ctest", {{"CTEST_RESOURCE_GROUP_0_WINEBED", "id:5,slots:1"}}, "5"},
      {"ctest, slots first", {{"CTEST_RESOURCE_GROUP_0_WINEBED", "slots:1,id:11"}}, "11"},
      {"ctest over TESTBED_BED", {{"TESTBED_BED", "2"}, {"CTEST_RESOURCE_GROUP_0_WINEBED", "id:3,slots:1"}}, "3"},
  };
  for (const BedCase& c : cases) {
    Variables vars = c.vars;
    vars.push_back({"TESTBED_BUILD_DIR", kBuild});
    const auto env = BedEnvironment(CleanBase(), vars);
    const std::string bed_dir = kBuild + "/wine-beds/" + c.bed;
    EXPECT_EQ(Get(env, "TESTBED_BED"), c.bed) << c.name;
    EXPECT_EQ(Get(env, "WINEPREFIX"), bed_dir + "/wineprefix") << c.name;
    EXPECT_EQ(Get(env, "HOME"), bed_dir + "/winehome") << c.name;
    EXPECT_EQ(Get(env, "TESTBED_AUDIO_FILE"), bed_dir + "/winehome/audio.raw") << c.name;
    EXPECT_EQ(Get(env, "TESTBED_XVFB_RECORD"), bed_dir + "/winehome/xvfb.display") << c.name;
  }
}

TEST(BedEnvironment, AChildOnAnotherBedGetsThatBedsPlacesNotItsParents) {
  // The parent sourced env.sh on bed 0 (as scripts/test.sh does); ctest runs the child
  // on bed 4 with the parent's environment.
  const auto parent = BedEnvironment(CleanBase(), {{"TESTBED_BUILD_DIR", kBuild}});
  ASSERT_EQ(Get(parent, "WINEPREFIX"), kBuild + "/wine-beds/0/wineprefix");
  const auto child = BedEnvironment(parent, {{"CTEST_RESOURCE_GROUP_0_WINEBED", "id:4,slots:1"}});
  EXPECT_EQ(Get(child, "WINEPREFIX"), kBuild + "/wine-beds/4/wineprefix");
  EXPECT_EQ(Get(child, "HOME"), kBuild + "/wine-beds/4/winehome");
  EXPECT_EQ(Get(child, "TESTBED_AUDIO_FILE"), kBuild + "/wine-beds/4/winehome/audio.raw");
  // The person's HOME is still the one from before any sourcing.
  EXPECT_EQ(Get(child, "TESTBED_USER_HOME"), Get(parent, "TESTBED_USER_HOME"));
}

TEST(BedEnvironment, APrefixOrHomeSetByHandStaysOnEveryBed) {
  const auto parent = BedEnvironment(CleanBase(), {{"TESTBED_BUILD_DIR", kBuild}});
  const auto child = BedEnvironment(parent, {{"CTEST_RESOURCE_GROUP_0_WINEBED", "id:4,slots:1"},
                                             {"TESTBED_WINEPREFIX", "/elsewhere/prefix"},
                                             {"TESTBED_AUDIO_FILE", "/elsewhere/played.raw"}});
  EXPECT_EQ(Get(child, "WINEPREFIX"), "/elsewhere/prefix");
  EXPECT_EQ(Get(child, "TESTBED_AUDIO_FILE"), "/elsewhere/played.raw");
  EXPECT_EQ(Get(child, "HOME"), kBuild + "/wine-beds/4/winehome");
}

}  // namespace
}  // namespace testbed
