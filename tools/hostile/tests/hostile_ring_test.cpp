// The hostile-use ring under Wine: for every control and arch, hostile.exe sweeps its
// IDispatch, feeds it hostile persisted data, calls it as a hostile container would,
// cycles it through creation and destruction with the process's resources probed, and
// unloads and reloads its DLL. A crash (the process dies, or raises a fatal exception
// even at exit) or a hang (the time runs out) fails the test and the log names the last
// call made. Each test prints its figures on one "ring" line.
//
// HOSTILE_SOAK=<factor> multiplies the lifecycle and reload counts for a longer soak.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testbed/control_registration.h"
#include "testbed/host_script.h"
#include "testbed/paths.h"
#include "testbed/suite_manifest.h"
#include "testbed/test_bed.h"

namespace hostile_it {
namespace {

using testbed::Arch;

// The controls are the rows of controls.tsv: its quickcall and waits columns give the
// call of the exit check and the members whose argument is a time to wait.
using testbed::ControlRow;

const std::vector<ControlRow>& Controls() { return testbed::SuiteControls(); }

size_t Soak() {
  const char* factor = std::getenv("HOSTILE_SOAK");
  const long n = factor ? std::strtol(factor, nullptr, 10) : 1;
  return n > 1 ? size_t(n) : 1;
}

struct Param {
  size_t row;
  Arch arch;
};

void PrintTo(const Param& p, std::ostream* os) {
  *os << Controls()[p.row].name << "/" << testbed::ArchName(p.arch);
}

std::string ParamName(const ::testing::TestParamInfo<Param>& info) {
  return Controls()[info.param.row].name + "_" + testbed::ArchName(info.param.arch);
}

// Every control in every arch it is built for.
std::vector<Param> AllParams() {
  std::vector<Param> out;
  for (size_t i = 0; i < Controls().size(); ++i) {
    const std::vector<std::string>& platforms = Controls()[i].platforms;
    for (Arch arch : testbed::kArchs) {
      if (std::find(platforms.begin(), platforms.end(), testbed::ArchName(arch)) != platforms.end())
        out.push_back({i, arch});
    }
  }
  return out;
}

// "name=value" fields of a record, by name.
std::map<std::string, std::string> Fields(const testbed::LogRecord& r) {
  std::map<std::string, std::string> out;
  for (const auto& f : r.fields) {
    std::istringstream words(f);
    std::string word;
    while (words >> word) {
      const size_t eq = word.find('=');
      if (eq != std::string::npos) out[word.substr(0, eq)] = word.substr(eq + 1);
    }
  }
  return out;
}

long Number(const std::map<std::string, std::string>& fields, const std::string& name) {
  const auto found = fields.find(name);
  return found == fields.end() ? -1 : std::strtol(found->second.c_str(), nullptr, 10);
}

class HostileRing : public ::testing::TestWithParam<Param> {
 protected:
  const ControlRow& row() const { return Controls()[GetParam().row]; }
  Arch arch() const { return GetParam().arch; }

  void SetUp() override {
    const auto& bed = testbed::TestBed::Get();
    const std::string missing = bed.WhatIsMissing({Exe(), bed.Artefact(arch(), row().DllInBuild())});
    ASSERT_TRUE(missing.empty()) << missing;
    const std::string error = testbed::EnsureRegistered(arch(), row().DllInBuild());
    ASSERT_TRUE(error.empty()) << error;
  }

  testbed::fs::path Exe() const { return testbed::TestBed::Get().ArchDir(arch()) / "tools/hostile/hostile.exe"; }

  struct Outcome {
    testbed::ProcessResult process;
    testbed::HostLog log;
    std::string last_call;
    std::string Describe() const {
      return "last call: " + last_call + "\n" + process.Describe(launch);
    }
    testbed::ProcessLaunch launch;
  };

  // Runs one mode; a crash or a hang fails the test with the call it happened in.
  Outcome Run(const std::string& mode, std::vector<std::string> extra = {}, testbed::Duration timeout = testbed::Duration(240000)) {
    std::vector<std::string> args{Exe().string(), mode, row().progid};
    args.insert(args.end(), extra.begin(), extra.end());
    Outcome o;
    o.launch = testbed::TestBed::Get().Wine(args, timeout);
    o.process = testbed::RunProcess(o.launch);
    o.log = testbed::HostLog(testbed::ParseLog(o.process.out));
    for (const auto& r : o.log.records()) {
      if (r.kind == "call" || r.kind == "load") o.last_call = r.line;
    }
    EXPECT_FALSE(o.process.timed_out) << "hang\n" << o.Describe();
    EXPECT_EQ(o.process.exit_code, 0) << "crash\n" << o.Describe();
    EXPECT_TRUE(!o.log.records().empty() && o.log.records().back().kind == "done") << o.Describe();
    return o;
  }

  std::map<std::string, std::string> Summary(const Outcome& o, const std::string& mode) {
    for (const auto& r : o.log.All("summary", mode)) return Fields(r);
    ADD_FAILURE() << "no summary\n" << o.Describe();
    return {};
  }

  // One line of figures, on stdout and appended to ring-figures.txt in the test's
  // folder of the build tree (scripts/test.sh prints that file).
  void Report(const std::string& text, const Outcome& o) {
    const bool crashed = o.process.exit_code != 0 || !o.process.fatal_exceptions.empty();
    char line[1024];
    std::snprintf(line, sizeof line, "ring %s %s %s crashes=%d hangs=%d\n", row().name.c_str(), testbed::ArchName(arch()),
                  text.c_str(), crashed ? 1 : 0, o.process.timed_out ? 1 : 0);
    std::fputs(line, stdout);
    testbed::AppendLine("ring-figures.txt", line);
  }
};

TEST_P(HostileRing, SurvivesTheDispatchSweep) {
  std::vector<std::string> extra;
  for (const auto& w : row().waits) extra.insert(extra.end(), {"--wait", w});
  const Outcome o = Run("sweep", extra);
  const auto s = Summary(o, "sweep");
  EXPECT_GT(Number(s, "members"), 0) << o.Describe();
  // At least the hostile values for every declared argument of every member.
  EXPECT_GT(Number(s, "calls"), 30 * Number(s, "members")) << o.Describe();
  EXPECT_EQ(Number(s, "wrong"), 0) << o.Describe();
  for (const auto& r : o.log.All("wrong")) ADD_FAILURE() << r.line;
  Report("sweep calls=" + std::to_string(Number(s, "calls")) + " skipped=" + std::to_string(Number(s, "skipped")), o);
}

TEST_P(HostileRing, RefusesHostilePersistedData) {
  const Outcome o = Run("persist");
  const auto s = Summary(o, "persist");
  EXPECT_EQ(Number(s, "wrong"), 0) << o.Describe();
  for (const auto& r : o.log.All("wrong")) ADD_FAILURE() << r.line;
  Report("persist loads=" + std::to_string(Number(s, "loads")), o);
}

TEST_P(HostileRing, SurvivesHostileContainerCalls) {
  const Outcome o = Run("container");
  const auto s = Summary(o, "container");
  for (const auto& r : o.log.All("wrong")) ADD_FAILURE() << r.line;
  // The verbs a container builds its menu from: the properties verb when there is a page.
  bool properties = false;
  for (const auto& r : o.log.All("verb")) properties |= r.field(0) == "-7";
  EXPECT_FALSE(o.log.All("verb").empty()) << o.log.Text();
  EXPECT_EQ(properties, o.log.Count("page") > 0) << o.log.Text();
  Report("container calls=" + std::to_string(Number(s, "calls")), o);
}

// Start and end figures of a lifecycle run, as the probe counted them.
struct Growth {
  std::map<std::string, std::string> start, end;
  long Of(const std::string& name) const { return Number(end, name) - Number(start, name); }
};

Growth GrowthOf(const testbed::HostLog& log) {
  Growth g;
  for (const auto& r : log.All("figures", "start")) g.start = Fields(r);
  for (const auto& r : log.All("figures", "end")) g.end = Fields(r);
  return g;
}

TEST_P(HostileRing, ACreationCycleLeavesNothingBehind) {
  const size_t cycles = 1000 * Soak();
  const Outcome o = Run("lifecycle", {std::to_string(cycles)}, testbed::Duration(600000 * Soak()));
  const Growth g = GrowthOf(o.log);
  ASSERT_FALSE(g.start.empty() || g.end.empty()) << o.Describe();
  // After a warm-up of 20 cycles: a handful of objects that a run time keeps (caches,
  // lazily made tables), never one per cycle.
  EXPECT_LE(g.Of("handles"), 8) << o.log.Text();
  EXPECT_LE(g.Of("gdi"), 8) << o.log.Text();
  EXPECT_LE(g.Of("windows"), 2) << o.log.Text();
  EXPECT_LE(g.Of("heap"), 256 * 1024) << o.log.Text();
  EXPECT_LE(g.Of("private"), 4 * 1024 * 1024) << o.log.Text();
  std::ostringstream text;
  text << "lifecycle cycles=" << cycles;
  for (const char* f : {"handles", "gdi", "windows", "heap", "private"}) {
    text << " " << f << "=" << Number(g.start, f) << "->" << Number(g.end, f);
  }
  Report(text.str(), o);
}

TEST_P(HostileRing, TheLibraryUnloadsAndLoadsAgain) {
  const size_t times = 100 * Soak();
  const Outcome o = Run("reload", {std::to_string(times), "--dll", row().Dll()});
  const auto s = Summary(o, "reload");
  EXPECT_EQ(Number(s, "canunload"), long(times)) << o.log.Text();
  EXPECT_EQ(Number(s, "unloaded"), long(times)) << o.log.Text();
  Report("reload times=" + std::to_string(times) + " unloaded=" + std::to_string(Number(s, "unloaded")), o);
}

// A method call followed by the end of the process: nothing of the control may fault
// while its DLL detaches (the test bed fails any Wine process that raised a fault).
TEST_P(HostileRing, TheProcessEndsCleanlyAfterAMethodCall) {
  testbed::TempDir dir("hostile-exit");
  const testbed::HostRun run =
      testbed::RunHost(arch(), {"create " + row().progid,
                                "call " + row().quick_member + " " + row().quick_arguments, "release"}, dir);
  EXPECT_TRUE(run.log.Done()) << run.Describe();
  EXPECT_EQ(run.log.Count("result", row().quick_member), 1u) << run.Describe();
  EXPECT_TRUE(run.process.fatal_exceptions.empty()) << run.Describe();
}

// A container that finds the event source by enumerating the connection points gets
// the control's events too.
TEST(HostileContainer, EventsReachASinkOnTheEnumeratedPoint) {
  for (Arch arch : testbed::kArchs) {
    SCOPED_TRACE(testbed::ArchName(arch));
    const ControlRow& row = testbed::SuiteControl("Harkline");  // an empty address fires at once
    const std::string error = testbed::EnsureRegistered(arch, row.DllInBuild());
    ASSERT_TRUE(error.empty()) << error;
    testbed::TempDir dir("hostile-enum");
    const testbed::HostRun run = testbed::RunHost(
        arch, {std::string("createenum ") + row.progid, "call ConnectSvr \"\" 5000", "release"}, dir);
    EXPECT_TRUE(run.log.Done()) << run.Describe();
    EXPECT_EQ(run.log.Count("fail", "events"), 0u) << run.Describe();
    const auto events = run.log.All("event", "OnConnectSvr");
    ASSERT_EQ(events.size(), 1u) << run.Describe();
    EXPECT_EQ(events[0].field(1), "i2:1") << run.Describe();
  }
}

INSTANTIATE_TEST_SUITE_P(Controls, HostileRing, ::testing::ValuesIn(AllParams()), ParamName);

// The probe must see a leak to be trusted: a run that leaks one of each kind per cycle
// on purpose shows that much growth.
TEST(HostileProbe, SeesAPlantedLeak) {
  const ControlRow& row = testbed::SuiteControl("Cardlet");
  const Arch arch = Arch::kWin32;
  const auto& bed = testbed::TestBed::Get();
  const std::string error = testbed::EnsureRegistered(arch, row.DllInBuild());
  ASSERT_TRUE(error.empty()) << error;
  const long cycles = 50;
  const auto launch = bed.Wine({(bed.ArchDir(arch) / "tools/hostile/hostile.exe").string(), "lifecycle", row.progid,
                                std::to_string(cycles), "--plant"},
                               testbed::Duration(120000));
  const testbed::ProcessResult r = testbed::RunProcess(launch);
  ASSERT_EQ(r.exit_code, 0) << r.Describe(launch);
  const testbed::HostLog log(testbed::ParseLog(r.out));
  const Growth g = GrowthOf(log);
  std::string figures;
  for (const auto& f : log.All("figures")) figures += f.line + "\n";
  ASSERT_FALSE(g.start.empty() || g.end.empty()) << r.Describe(launch);
  EXPECT_GE(g.Of("handles"), cycles) << figures;
  EXPECT_GE(g.Of("gdi"), cycles) << figures;
  EXPECT_GE(g.Of("windows"), cycles) << figures;
  EXPECT_GE(g.Of("heap"), cycles * 16384) << figures;
}

}  // namespace
}  // namespace hostile_it
