#pragma once
// A test over every row of the suite's manifest on every arch the row is built for: the
// control's bed (testbed::ControlBed) and the test's own expectations of it.
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "expected_controls.h"
#include "testbed/control_bed.h"

namespace controls_it {

using RowOnArch = std::tuple<std::string, testbed::Arch>;

// ("Wren", win32), ("Wren", win64), ... in the manifest's order.
std::vector<RowOnArch> EveryRowOnItsArchs();
// The name of a test instance: "Wren_win32".
std::string RowOnArchName(const ::testing::TestParamInfo<RowOnArch>& info);

// INSTANTIATE_TEST_SUITE_P(Manifest, <fixture>, ::testing::ValuesIn(EveryRowOnItsArchs()),
// RowOnArchName). SetUp fails the test when the row has no expectations here: a new
// control brings its literal values with it.
class ControlRowTest : public ::testing::WithParamInterface<RowOnArch>, public testbed::ControlBed {
 protected:
  ControlRowTest() : ControlBed(std::get<0>(GetParam())) {}
  void SetUp() override;
  testbed::Arch arch() const override { return std::get<1>(GetParam()); }
  // Only once SetUp has passed.
  const ExpectedControl& expected() const { return *expected_; }

 private:
  const ExpectedControl* expected_ = nullptr;
};

}  // namespace controls_it
