#include "testbed/control_bed.h"

#include <utility>

#include "testbed/control_registration.h"
#include "testbed/paths.h"

namespace testbed {

std::string ArchParamName(const ::testing::TestParamInfo<Arch>& info) { return ArchName(info.param); }

ControlBed::ControlBed(const std::string& control, std::vector<fs::path> needs)
    : control_(SuiteControl(control)), needs_(std::move(needs)), dir_(control_.folder) {}

void ControlBed::SetUp() {
  std::vector<fs::path> files{bed().HostExe(arch()), Dll()};
  for (const std::string& standin : control_.standins) files.push_back(BesideDll(standin));
  files.insert(files.end(), needs_.begin(), needs_.end());
  const std::string missing = bed().WhatIsMissing(files);
  ASSERT_TRUE(missing.empty()) << missing;
  const std::string failed = EnsureRegistered();
  ASSERT_TRUE(failed.empty()) << failed;
}

fs::path ControlBed::Dll() const { return bed().Artefact(arch(), control_.DllInBuild()); }

fs::path ControlBed::BesideDll(const std::string& name) const { return Dll().parent_path() / name; }

std::string ControlBed::EnsureRegistered() const { return testbed::EnsureRegistered(arch(), control_.DllInBuild()); }

void ControlBed::ForgetRegistrations() { testbed::ForgetRegistrations(); }

HostRun ControlBed::RunScript(const HostScript& script, const HostOptions& options) {
  HostRun run = RunHost(arch(), script, dir_, options);
  ExpectRanToItsEnd(run);
  return run;
}

HostRun ControlBed::RunScript(const HostScript& script, const Variables& vars) {
  HostOptions options;
  options.vars = vars;
  return RunScript(script, options);
}

std::string ControlBed::WaitForGo(const std::string& name, Duration patience) const {
  return "waitfile " + ToWindowsPath(dir_ / name) + " " + std::to_string(patience.count());
}

::testing::AssertionResult ControlBed::ReachSignal(LiveHost& host, const std::string& name) {
  if (host.WaitFor("signal", name, Duration(30000))) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the host never reached signal " << name << "\n"
                                       << host.Abort().Describe();
}

HostRun ControlBed::Finish(LiveHost& host) {
  HostRun run = host.Finish();
  ExpectRanToItsEnd(run);
  return run;
}

}  // namespace testbed
