// Runs the kit's checks (win/, ax_checks.exe) under Wine, 32- and 64-bit: the program
// prints "ok <case>" or "FAIL <case>: <place>: <what>" for each case and ends with
// "END <cases> <failed>". Each failure it reports fails the test with its line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testbed/paths.h"
#include "testbed/process.h"
#include "testbed/test_bed.h"

namespace ax_checks {
namespace {

using testbed::Arch;

class KitChecks : public ::testing::TestWithParam<Arch> {};

TEST_P(KitChecks, PassUnderWine) {
  const testbed::TestBed& bed = testbed::TestBed::Get();
  const auto program = bed.Artefact(GetParam(), "common/ax/ax_checks.exe");
  const std::string missing = bed.WhatIsMissing({program});
  ASSERT_TRUE(missing.empty()) << missing;

  const testbed::ProcessLaunch launch = bed.Wine({testbed::ToWindowsPath(program)}, testbed::Duration(90000));
  const testbed::ProcessResult r = testbed::RunProcess(launch);
  std::string end;
  for (const std::string& line : testbed::SplitLines(r.out)) {
    if (line.rfind("FAIL ", 0) == 0) ADD_FAILURE() << line;
    if (line.rfind("END ", 0) == 0) end = line;
  }
  ASSERT_FALSE(end.empty()) << "the checks did not run to their end\n" << r.Describe(launch);
  EXPECT_EQ(end.substr(end.rfind(' ') + 1), "0") << end;
  EXPECT_EQ(r.exit_code, 0) << r.Describe(launch);
}

INSTANTIATE_TEST_SUITE_P(Arches, KitChecks, ::testing::ValuesIn(testbed::kArchs),
                         [](const ::testing::TestParamInfo<Arch>& info) { return testbed::ArchName(info.param); });

}  // namespace
}  // namespace ax_checks
