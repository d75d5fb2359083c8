#include "control_row_test.h"

#include <algorithm>

#include "testbed/suite_manifest.h"

namespace controls_it {

std::vector<RowOnArch> EveryRowOnItsArchs() {
  std::vector<RowOnArch> out;
  for (const testbed::ControlRow& row : testbed::SuiteControls()) {
    for (testbed::Arch arch : testbed::kArchs) {
      const auto& platforms = row.platforms;
      if (std::find(platforms.begin(), platforms.end(), testbed::ArchName(arch)) != platforms.end()) {
        out.emplace_back(row.name, arch);
      }
    }
  }
  return out;
}

std::string RowOnArchName(const ::testing::TestParamInfo<RowOnArch>& info) {
  return std::get<0>(info.param) + "_" + testbed::ArchName(std::get<1>(info.param));
}

void ControlRowTest::SetUp() {
  expected_ = FindExpected(control().name);
  ASSERT_NE(expected_, nullptr) << "tests/controls/expected_controls.cpp has no values for " << control().name;
  ControlBed::SetUp();
}

}  // namespace controls_it
