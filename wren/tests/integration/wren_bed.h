#pragma once
// What every Wren test under Wine shares: the control's identity as the tests know it,
// and its bed (testbed::ControlBed) with the reader simulator built.
#include <string>

#include <gtest/gtest.h>

#include "testbed/control_bed.h"
#include "testbed/host_script.h"
#include "testbed/paths.h"
#include "testbed/test_bed.h"

namespace wren_it {

using testbed::Arch;
using testbed::ArchParamName;
using testbed::Duration;

inline constexpr char kProgId[] = "PWren.Wren";
inline constexpr char kClsid[] = "{54A61884-0949-41BE-8FB9-DB55BCCE486C}";

// Parameterised over the two archs; SetUp registers the control.
class WrenTest : public testbed::ControlTest {
 protected:
  WrenTest() : ControlTest("Wren", {WREN_SIM_PATH}) {}
};

}  // namespace wren_it
