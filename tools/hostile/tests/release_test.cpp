// A container that lets go of a control while the control's own code is on the stack:
// (a) from the handler of an event the control fires (Harkline's from the telephony
// server, Wren's and Plover's from their readers on a pty), and (b) from a message the
// container handles inside a wait of one of the control's methods (Plover's commands and
// DelayTime dispatch messages while they wait: an event, or a timer of the host). The
// host drops its last reference at once (`drop`), keeping nothing. Each run must end
// without a fault, the call on the stack must return after the release, and the
// library's objects must be gone when the script asks (DllCanUnloadNow S_OK). Wine's heap
// fills freed blocks here, so code that runs on in a destroyed control faults.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "harkline_bed.h"
#include "testbed/com_port.h"
#include "testbed/control_registration.h"
#include "testbed/host_script.h"
#include "testbed/simulator.h"
#include "testbed/test_bed.h"

namespace hostile_release {
namespace {

using testbed::Arch;
using testbed::Duration;
using testbed::HostScript;

constexpr char kUnloadable[] = "0x00000000";

class ReleasedFromInside : public ::testing::TestWithParam<Arch> {
 protected:
  Arch arch() const { return GetParam(); }
  const testbed::TestBed& bed() const { return testbed::TestBed::Get(); }

  void Register(const std::string& artefact) {
    const std::string error = testbed::EnsureRegistered(arch(), artefact);
    ASSERT_TRUE(error.empty()) << error;
  }

  static testbed::HostOptions Options() {
    testbed::HostOptions options;
    options.timeout = Duration(30000);
    // Freed heap blocks are filled and checked: a use after free faults or is reported.
    options.vars = {{"WINEDEBUG", "warn+heap"}};
    return options;
  }

  // Runs the script; `at_signal` acts on the device once the host logs `signal go`.
  testbed::HostRun Run(const HostScript& script, const std::function<void()>& at_signal = {}) {
    testbed::LiveHost host(arch(), script, dir_, Options());
    if (at_signal) {
      if (!host.WaitFor("signal", "go", Duration(20000))) {
        ADD_FAILURE() << "the host never reached its signal\n" << host.Abort().Describe();
        return {};
      }
      at_signal();
    }
    return host.Finish();
  }

  testbed::TempDir dir_{"hostile-release"};
};

size_t IndexOf(const testbed::HostLog& log, const std::string& kind, const std::string& name) {
  const auto& r = log.records();
  for (size_t i = 0; i < r.size(); ++i) {
    if (r[i].kind == kind && r[i].field(0) == name) return i;
  }
  return std::string::npos;
}

// What every case must show: no fault, no wait that ran out, one release that came from
// inside the event or the timer, the member that was running (when one was) returned
// after it, and the DllCanUnloadNow answers the script asked for (its last one S_OK).
void ExpectSafeRelease(const testbed::HostRun& run, const std::string& trigger, const std::string& running,
                       const std::vector<std::string>& can_unload) {
  const testbed::HostLog& log = run.log;
  EXPECT_EQ(run.process.exit_code, 0) << run.Describe();
  EXPECT_FALSE(run.process.timed_out) << run.Describe();
  EXPECT_TRUE(log.Done()) << run.Describe();
  EXPECT_TRUE(run.process.fatal_exceptions.empty()) << run.Describe();
  // Wine's heap check names a block written after it was freed (warn:heap, err:heap).
  EXPECT_EQ(run.process.err.find(":heap:"), std::string::npos) << run.process.err;
  EXPECT_EQ(log.Count("timeout"), 0u) << log.Text();
  EXPECT_EQ(log.Count("released"), 1u) << log.Text();
  const size_t released = IndexOf(log, "released", "");
  const size_t triggered = trigger == "timer" ? IndexOf(log, "timer", "drop") : IndexOf(log, "event", trigger);
  EXPECT_LT(triggered, released) << log.Text();
  if (!running.empty()) {
    const size_t returned = IndexOf(log, "result", running);
    EXPECT_NE(returned, std::string::npos) << log.Text();
    if (returned != std::string::npos) {
      EXPECT_LT(released, returned) << log.Text();
    }
  }
  std::vector<std::string> answers;
  for (const auto& r : log.All("canunload")) answers.push_back(r.field(0));
  EXPECT_EQ(answers, can_unload) << log.Text();
}

// --- Harkline ------------------------------------------------------------------------

class HarklineReleased : public ReleasedFromInside {
 protected:
  void SetUp() override { Register("harkline/win/Harkline.ocx"); }
  static HostScript Create(const std::string& handler) {
    return {"create HARKLINE.HarklineCtrl.1", handler};
  }
};

TEST_P(HarklineReleased, FromOnConnectSvrRaisedInsideConnectSvr) {
  // An empty address is refused inside the call: the event fires before ConnectSvr returns.
  HostScript script = Create("on OnConnectSvr drop");
  script.Add("call ConnectSvr \"\" 5000").Add("canunload Harkline.ocx");
  ExpectSafeRelease(Run(script), "OnConnectSvr", "ConnectSvr", {kUnloadable});
}

TEST_P(HarklineReleased, FromOnConnectSvrOfTheSocketAndFromOnSvrCloseWhileStreaming) {
  harkline_it::TelephonySim connecting;
  HostScript script = Create("on OnConnectSvr drop");
  script.Add(harkline_it::ConnectCall("127.0.0.1", connecting.port()))
      .Add("wait OnConnectSvr 1 5000").Add("pump 100").Add("canunload Harkline.ocx");
  ExpectSafeRelease(Run(script), "OnConnectSvr", "", {kUnloadable});

  // The server resets the connection while the device plays: the loss closes the device
  // and raises OnSvrClose, whose handler lets the control go.
  harkline_it::TelephonySim streaming;
  script = Create("on OnSvrClose drop");
  script.Add(harkline_it::ConnectCall("127.0.0.1", streaming.port()))
      .Add("wait OnConnectSvr 1 5000").Add("call ListenTele 5").Add("pump 400").Add("signal go")
      .Add("wait OnSvrClose 1 5000").Add("pump 200").Add("canunload Harkline.ocx");
  ExpectSafeRelease(Run(script, [&] { streaming.Tell("reset 1"); }), "OnSvrClose", "", {kUnloadable});
}

// --- Wren ----------------------------------------------------------------------------

class WrenReleased : public ReleasedFromInside {
 protected:
  void SetUp() override {
    Register("wren/win/Wren.ocx");
    if (HasFatalFailure()) return;
    reader_.emplace(WREN_SIM_PATH, std::vector<std::string>{"--exit-on-eof", "--max-seconds", "120"});
    port_.emplace(testbed::ComPortMapping::MapFree(bed().prefix(), reader_->device()));
  }
  std::optional<testbed::Simulator> reader_;
  std::optional<testbed::ComPortMapping> port_;
};

TEST_P(WrenReleased, FromCardEventWhileMoreFramesArrive) {
  // The handler reads the number, then lets the control go; a second frame is on its way
  // while the control waits to be destroyed.
  HostScript script{"create PWren.Wren", "on cardevent call GetCardNo", "on cardevent drop",
                    "call OpenPort " + std::to_string(port_->number()), "signal go", "wait cardevent 1 5000",
                    "canunload Wren.ocx", "pump 300", "canunload Wren.ocx"};
  const testbed::HostRun run = Run(script, [&] {
    reader_->Command("card 0102030405");
    reader_->Command("card 0607080900");
  });
  // Still alive while its notification unwinds; gone at the next dispatch.
  ExpectSafeRelease(run, "cardevent", "", {"0x00000001", kUnloadable});
  EXPECT_EQ(run.log.Outcomes("GetCardNo"), std::vector<std::string>{"bstr:\"0102030405\""}) << run.log.Text();
  EXPECT_EQ(run.log.Count("event", "cardevent"), 1u) << run.log.Text();
}

// --- Plover --------------------------------------------------------------------------

class PloverReleased : public ReleasedFromInside {
 protected:
  void SetUp() override {
    Register("plover/win/Plover.ocx");
    if (HasFatalFailure()) return;
    reader_.emplace(PLOVER_SIM_PATH);
    port_.emplace(testbed::ComPortMapping::MapFree(bed().prefix(), reader_->device()));
  }
  // OpenPort1 (event mode) or OpenPort2 (polling) at 9600.
  std::string Open(int mode) const {
    return std::string("call OpenPort") + std::to_string(mode) + " \"" + std::to_string(port_->number()) +
           "\" \"9600\"";
  }
  void Sim(const std::string& request) { reader_->Command(request, "ok "); }
  std::optional<testbed::Simulator> reader_;
  std::optional<testbed::ComPortMapping> port_;
};

TEST_P(PloverReleased, FromCardEventWhileIdle) {
  HostScript script{"create PloverOCX.Plover", "on cardEvent drop", Open(1), "signal go", "wait cardEvent 1 5000",
                    "pump 100", "canunload Plover.ocx"};
  ExpectSafeRelease(Run(script, [&] { Sim("unasked 0102030405060708"); }), "cardEvent", "", {kUnloadable});
}

TEST_P(PloverReleased, FromCardEventInsideACommandsWait) {
  // The search's 8-byte answer comes 50 ms late and raises cardEvent inside its wait.
  Sim("delay 50");
  HostScript script{"create PloverOCX.Plover", "on cardEvent drop", Open(1), "call FunFindCard \"0\"",
                    "canunload Plover.ocx"};
  const testbed::HostRun run = Run(script);
  ExpectSafeRelease(run, "cardEvent", "FunFindCard", {kUnloadable});
  EXPECT_EQ(run.log.Outcomes("FunFindCard"), std::vector<std::string>{"bstr:\"0 \""}) << run.log.Text();
}

TEST_P(PloverReleased, FromAHostTimerInsideACommandsWaitAndInsideDelayTime) {
  // The reader answers 300 ms late; the host's timer lets the control go after 100.
  Sim("delay 300");
  HostScript script{"create PloverOCX.Plover", Open(2), "after 100 drop", "call FunFindCard \"0\"",
                    "canunload Plover.ocx"};
  testbed::HostRun run = Run(script);
  ExpectSafeRelease(run, "timer", "FunFindCard", {kUnloadable});
  EXPECT_EQ(run.log.Outcomes("FunFindCard"), std::vector<std::string>{"bstr:\"1 BBFF703A5C910ECD\""})
      << run.log.Text();

  script = {"create PloverOCX.Plover", Open(2), "after 100 drop", "call DelayTime 400", "canunload Plover.ocx"};
  run = Run(script);
  ExpectSafeRelease(run, "timer", "DelayTime", {kUnloadable});
}

std::string ArchName(const ::testing::TestParamInfo<Arch>& info) { return testbed::ArchName(info.param); }

INSTANTIATE_TEST_SUITE_P(Arch, HarklineReleased, ::testing::ValuesIn(testbed::kArchs), ArchName);
INSTANTIATE_TEST_SUITE_P(Arch, WrenReleased, ::testing::ValuesIn(testbed::kArchs), ArchName);
INSTANTIATE_TEST_SUITE_P(Arch, PloverReleased, ::testing::ValuesIn(testbed::kArchs), ArchName);

}  // namespace
}  // namespace hostile_release
