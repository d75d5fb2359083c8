#pragma once
// What every test of a control under Wine stands on: the control's row of the suite's
// manifest (controls.tsv), its DLL of the arch with the stand-ins beside it, its
// registration in the prefix once per process, a scratch directory, host runs that must
// go to their end, and the turn-taking between a test and a live host. A control's own
// tests add what is truly theirs (a simulator's wrapper, a probe program) in a fixture
// built on this one; the literal values they check (GUIDs, DISPIDs, registry data) stay
// in the tests.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testbed/host_script.h"
#include "testbed/paths.h"
#include "testbed/process.h"
#include "testbed/suite_manifest.h"
#include "testbed/test_bed.h"

namespace testbed {

// The name of a test instance: "win32" or "win64".
std::string ArchParamName(const ::testing::TestParamInfo<Arch>& info);

// One control of the manifest on one arch. SetUp fails the test, saying what is missing,
// when the test bed is not prepared or a file the tests need is not built; then
// registers the control (unless this process already did).
class ControlBed : public ::testing::Test {
 protected:
  // `control` names a row of the manifest ("Wren"); `needs` are native files the tests
  // run besides the host and the DLL, such as the device's simulator.
  explicit ControlBed(const std::string& control, std::vector<fs::path> needs = {});

  void SetUp() override;

  virtual Arch arch() const = 0;
  const TestBed& bed() const { return TestBed::Get(); }
  const ControlRow& control() const { return control_; }

  // The arch's DLL in its build tree ("<build>/wren/win/Wren.ocx").
  fs::path Dll() const;
  // A file of the build folder beside the DLL, such as a stand-in ("MUR200.dll").
  fs::path BesideDll(const std::string& name) const;

  // "" once the control is registered in the prefix, otherwise what went wrong.
  std::string EnsureRegistered() const;
  // Forgets every registration this process made (after a test unregistered the control).
  static void ForgetRegistrations();

  // Runs the script to its end and checks that the host got there (exit 0, "done") without
  // a crash.
  HostRun RunScript(const HostScript& script, const HostOptions& options);
  HostRun RunScript(const HostScript& script, const Variables& vars = {});

  // Turn-taking with a live host: the script waits at the line WaitForGo(name) gives
  // until the test calls Go(name), and ReachSignal reads the host up to its
  // `signal <name>` line (a host that never gets there is stopped and described).
  std::string WaitForGo(const std::string& name, Duration patience = Duration(20000)) const;
  void Go(const std::string& name) const { dir_.WriteFile(name, ""); }
  ::testing::AssertionResult ReachSignal(LiveHost& host, const std::string& name);
  // Waits for a live host's end and checks that it got there without a crash.
  HostRun Finish(LiveHost& host);

  const ControlRow& control_;
  std::vector<fs::path> needs_;
  TempDir dir_;
};

// A control's tests over the archs it is built for: INSTANTIATE_TEST_SUITE_P(Arch, <its
// fixture>, ::testing::ValuesIn(testbed::kArchs), testbed::ArchParamName).
class ControlTest : public ::testing::WithParamInterface<Arch>, public ControlBed {
 protected:
  using ControlBed::ControlBed;
  Arch arch() const override { return GetParam(); }
};

}  // namespace testbed
