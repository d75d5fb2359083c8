#pragma once
// What every Wren test under Wine shares: the control's identity, its DLL of each arch,
// registration once per process, and a scratch directory.
#include <string>

#include <gtest/gtest.h>

#include "testbed/host_script.h"
#include "testbed/paths.h"
#include "testbed/test_bed.h"

namespace wren_it {

using testbed::Arch;
using testbed::Duration;

inline constexpr char kProgId[] = "PWren.Wren";
inline constexpr char kClsid[] = "{54A61884-0949-41BE-8FB9-DB55BCCE486C}";
inline constexpr char kLibid[] = "{81AF0E19-14BD-4DD4-A6B8-F96955217157}";
inline constexpr char kDllName[] = "Wren.ocx";

std::filesystem::path WrenDll(Arch arch);

// Registers the arch's DLL unless this process already did; "" on success, otherwise
// what went wrong.
std::string EnsureRegistered(Arch arch);
// Forgets what EnsureRegistered did (after a test unregistered the control).
void ForgetRegistrations();

// Parameterised over the two archs. SetUp fails the test, saying what is missing, when
// the test bed is not prepared; then registers the control.
class WrenTest : public ::testing::TestWithParam<Arch> {
 protected:
  void SetUp() override;
  Arch arch() const { return GetParam(); }
  const testbed::TestBed& bed() const { return testbed::TestBed::Get(); }

  // Runs the script to its end and checks that the host got there (exit 0, "done").
  testbed::HostRun RunScript(const testbed::HostScript& script);

  testbed::TempDir dir_{"wren"};
};

// The name of a test instance: "win32" or "win64".
std::string ArchParamName(const ::testing::TestParamInfo<Arch>& info);

}  // namespace wren_it
