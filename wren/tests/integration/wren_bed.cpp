#include "wren_bed.h"

#include "testbed/control_registration.h"
#include "testbed/wine_tools.h"

namespace wren_it {

std::filesystem::path WrenDll(Arch arch) {
  return testbed::TestBed::Get().Artefact(arch, "wren/win/Wren.ocx");
}

std::string EnsureRegistered(Arch arch) { return testbed::EnsureRegistered(arch, "wren/win/Wren.ocx"); }

void ForgetRegistrations() { testbed::ForgetRegistrations(); }

void WrenTest::SetUp() {
  std::string missing = bed().WhatIsMissing({bed().HostExe(arch()), WrenDll(arch()), WREN_SIM_PATH});
  ASSERT_TRUE(missing.empty()) << missing;
  std::string failed = EnsureRegistered(arch());
  ASSERT_TRUE(failed.empty()) << failed;
}

testbed::HostRun WrenTest::RunScript(const testbed::HostScript& script) {
  testbed::HostRun run = testbed::RunHost(arch(), script, dir_);
  EXPECT_EQ(run.process.exit_code, 0) << run.Describe();
  EXPECT_TRUE(run.log.Done()) << run.Describe();
  return run;
}

std::string ArchParamName(const ::testing::TestParamInfo<Arch>& info) {
  return testbed::ArchName(info.param);
}

}  // namespace wren_it
