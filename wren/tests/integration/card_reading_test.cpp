// Cards presented to the simulated reader: the control on a COM port mapped to the
// simulator's pty, the host and the test taking turns through `signal` lines and files
// the host waits for, so frames go out only once the port is open.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>

#include "testbed/com_port.h"
#include "testbed/simulator.h"
#include "wren_bed.h"

namespace wren_it {
namespace {

using testbed::HostScript;
using testbed::LogRecord;

class WrenReading : public WrenTest {
 protected:
  void SetUp() override {
    WrenTest::SetUp();
    if (HasFatalFailure()) return;
    // The simulator goes with its stdin, so nothing outlives a test run that dies.
    sim_.emplace(WREN_SIM_PATH, std::vector<std::string>{"--exit-on-eof", "--max-seconds", "300"});
    port_.emplace(testbed::ComPortMapping::MapFree(bed().prefix(), sim_->device()));
  }

  std::string Port() const { return std::to_string(port_->number()); }

  // Discards what waits unread at the control's end of the line.
  void DropUnreadInput() {
    simcore::UniqueFd slave(open(sim_->device().c_str(), O_RDWR | O_NOCTTY));
    ASSERT_TRUE(slave.valid());
    ASSERT_EQ(tcflush(slave.get(), TCIFLUSH), 0);
  }

  // The records of the n-th cardevent's handler: the results of the two `on` calls
  // that Start() sets up, which the host writes right after the event.
  static std::vector<LogRecord> InsideEvent(const testbed::HostLog& log, size_t n) {
    const auto& records = log.records();
    size_t seen = 0;
    for (size_t i = 0; i < records.size(); ++i) {
      if (records[i].kind != "event" || records[i].field(0) != "cardevent" || seen++ != n) continue;
      return std::vector<LogRecord>(records.begin() + static_cast<long>(i) + 1,
                                    records.begin() + static_cast<long>(std::min(i + 3, records.size())));
    }
    return {};
  }

  static std::vector<std::string> Values(const std::vector<LogRecord>& records) {
    std::vector<std::string> out;
    for (const auto& r : records) out.push_back(r.field(0) + " " + r.field(1));
    return out;
  }

  // The control with both getters called from its event handler.
  HostScript Start(const std::string& open_argument) const {
    return {"create PWren.Wren", "on cardevent call GetCardNo", "on cardevent call GetCardNum",
            "call OpenPort " + open_argument};
  }

  std::optional<testbed::Simulator> sim_;
  std::optional<testbed::ComPortMapping> port_;
};

TEST_P(WrenReading, AValidFrameRaisesCardeventOnceWithBothNotationsReadyInTheHandler) {
  HostScript script = Start("i2:" + Port());
  script.Add("signal opened").Add(WaitForGo("sent"))
      .Add("wait cardevent 1 5000").Add("pump 300")
      .Add("call GetCardNo").Add("call GetCardNum")
      .Add("release").Add("canunload Wren.ocx");
  testbed::LiveHost host(arch(), script, dir_);
  ASSERT_TRUE(ReachSignal(host, "opened"));
  sim_->Command("card 123456789A");
  Go("sent");
  testbed::HostRun run = Finish(host);

  EXPECT_EQ(run.log.Outcomes("OpenPort"), std::vector<std::string>{"bool:-1"});
  EXPECT_EQ(run.log.Count("event", "cardevent"), 1u) << run.log.Text();
  EXPECT_EQ(run.log.Count("timeout"), 0u) << run.log.Text();
  EXPECT_EQ(Values(InsideEvent(run.log, 0)),
            (std::vector<std::string>{"GetCardNo bstr:\"123456789A\"",
                                      "GetCardNum bstr:\"0878082202\""}))
      << run.log.Text();
  // The values stay after the event.
  EXPECT_EQ(run.log.Outcomes("GetCardNo").back(), "bstr:\"123456789A\"");
  EXPECT_EQ(run.log.Outcomes("GetCardNum").back(), "bstr:\"0878082202\"");
  // Released with its port open: nothing keeps the library in use.
  EXPECT_EQ(run.log.All("canunload").at(0).field(0), "0x00000000") << run.log.Text();
}

TEST_P(WrenReading, ABrokenFrameRaisesNothingEmptiesTheHexTextAndKeepsTheNumber) {
  HostScript script = Start(Port());  // a plain number, as a script passes it
  script.Add("signal opened").Add(WaitForGo("valid")).Add("wait cardevent 1 5000")
      .Add("signal valid-seen").Add(WaitForGo("broken")).Add("wait cardevent 2 1500")
      .Add("call GetCardNo").Add("call GetCardNum")
      // Both survive closing the port.
      .Add("call ClosePort").Add("call GetCardNo").Add("call GetCardNum").Add("release");
  testbed::LiveHost host(arch(), script, dir_);
  ASSERT_TRUE(ReachSignal(host, "opened"));
  sim_->Command("card 0100000100");
  Go("valid");
  ASSERT_TRUE(ReachSignal(host, "valid-seen"));
  sim_->Command("broken 123456789A");
  Go("broken");
  testbed::HostRun run = Finish(host);

  EXPECT_EQ(run.log.Count("event", "cardevent"), 1u) << run.log.Text();
  EXPECT_EQ(Values(InsideEvent(run.log, 0)),
            (std::vector<std::string>{"GetCardNo bstr:\"0100000100\"",
                                      "GetCardNum bstr:\"0000000256\""}))
      << run.log.Text();
  // The wait for a second event ran out: the broken frame raised none.
  EXPECT_EQ(run.log.Count("timeout", "cardevent"), 1u) << run.log.Text();
  EXPECT_EQ(run.log.Outcomes("GetCardNo"),
            (std::vector<std::string>{"bstr:\"0100000100\"", "bstr:\"\"", "bstr:\"\""}));
  EXPECT_EQ(run.log.Outcomes("GetCardNum"),
            (std::vector<std::string>{"bstr:\"0000000256\"", "bstr:\"0000000256\"",
                                      "bstr:\"0000000256\""}));
  EXPECT_EQ(run.log.Outcomes("ClosePort"), std::vector<std::string>{"bool:-1"});
}

TEST_P(WrenReading, TwoFramesReadTogetherGiveTheFirstCard) {
  HostScript script = Start("i2:" + Port());
  script.Add("signal opened").Add(WaitForGo("sent")).Add("wait cardevent 1 5000")
      .Add("wait cardevent 2 1000").Add("release");
  testbed::LiveHost host(arch(), script, dir_);
  ASSERT_TRUE(ReachSignal(host, "opened"));
  // One write of 16 bytes reaches the port in one piece, so the control reads both
  // frames at once: the XOR over the first frame is zero, the check byte is the second
  // frame's, and the identifier is the first frame's.
  sim_->Command("double FFFFFFFFFF 0100000100");
  Go("sent");
  testbed::HostRun run = Finish(host);

  EXPECT_EQ(run.log.Count("event", "cardevent"), 1u) << run.log.Text();
  EXPECT_EQ(Values(InsideEvent(run.log, 0)),
            (std::vector<std::string>{"GetCardNo bstr:\"FFFFFFFFFF\"",
                                      "GetCardNum bstr:\"4294967295\""}))
      << run.log.Text();
}

TEST_P(WrenReading, OpenPortTwiceIsTrueAndAClosedPortRaisesNothingUntilReopened) {
  HostScript script = Start(Port());
  script.Add("call OpenPort ref:i2:" + Port()).Add("call ClosePort")
      .Add("signal closed").Add(WaitForGo("sent-while-closed")).Add("wait cardevent 1 1500")
      .Add("signal waited").Add(WaitForGo("flushed"))
      .Add("call OpenPort i2:" + Port()).Add("signal reopened").Add(WaitForGo("sent"))
      .Add("wait cardevent 1 5000").Add("call ClosePort").Add("release");
  testbed::LiveHost host(arch(), script, dir_);
  ASSERT_TRUE(ReachSignal(host, "closed"));
  sim_->Command("card 0100000100");
  Go("sent-while-closed");
  ASSERT_TRUE(ReachSignal(host, "waited"));
  // Whether a reopened port still delivers what came while it was closed is the serial
  // layer's business; drop it here so the frame below stands alone.
  ASSERT_NO_FATAL_FAILURE(DropUnreadInput());
  Go("flushed");
  ASSERT_TRUE(ReachSignal(host, "reopened"));
  sim_->Command("card 123456789A");
  Go("sent");
  testbed::HostRun run = Finish(host);

  EXPECT_EQ(run.log.Outcomes("OpenPort"),
            (std::vector<std::string>{"bool:-1", "bool:-1", "bool:-1"}));
  EXPECT_EQ(run.log.Outcomes("ClosePort"), (std::vector<std::string>{"bool:-1", "bool:-1"}));
  std::vector<std::string> seq = run.log.Sequence();
  auto at = [&](const std::string& what) {
    return std::find(seq.begin(), seq.end(), what) - seq.begin();
  };
  // No event while closed (the first wait ran out); one after reopening, with the card
  // sent then.
  EXPECT_EQ(run.log.Count("event", "cardevent"), 1u) << run.log.Text();
  EXPECT_LT(at("timeout cardevent"), at("signal reopened")) << run.log.Text();
  EXPECT_GT(at("event cardevent"), at("signal reopened")) << run.log.Text();
  EXPECT_EQ(Values(InsideEvent(run.log, 0)),
            (std::vector<std::string>{"GetCardNo bstr:\"123456789A\"",
                                      "GetCardNum bstr:\"0878082202\""}))
      << run.log.Text();
}

TEST_P(WrenReading, GarbageFloodsAndShortFramesNeverBreakTheControl) {
  HostScript script = Start("i2:" + Port());
  script.Add("signal opened").Add(WaitForGo("garbage")).Add("pump 1000")
      .Add("call GetCardNum").Add("release").Add("signal released").Add(WaitForGo("flushed"))
      // A second control of the same library, on the same port: it reads cards as the
      // first one would have before the garbage.
      .Add("create PWren.Wren").Add("call OpenPort i2:" + Port()).Add("signal reopened")
      .Add(WaitForGo("card")).Add("wait cardevent 1 5000")
      .Add("signal card-read").Add(WaitForGo("short")).Add("wait cardevent 2 1000")
      .Add("release").Add("canunload Wren.ocx");
  testbed::LiveHost host(arch(), script, dir_);
  ASSERT_TRUE(ReachSignal(host, "opened"));
  // A flood of random bytes (which may pass the check now and then, like on a real
  // line), then 24 bytes whose last is not the XOR of the others.
  sim_->Command("noise 4096");
  sim_->Command("raw FFFFFFFFFFFFFFFF 0011223344556677 8899AABBCCDDEE42");
  Go("garbage");
  ASSERT_TRUE(ReachSignal(host, "released"));
  // Drop what the first control left unread on the line.
  ASSERT_NO_FATAL_FAILURE(DropUnreadInput());
  Go("flushed");
  ASSERT_TRUE(ReachSignal(host, "reopened"));
  sim_->Command("card 123456789A");
  Go("card");
  ASSERT_TRUE(ReachSignal(host, "card-read"));
  // Fewer bytes than a frame: below the receive threshold, nothing to check.
  sim_->Command("short 5");
  Go("short");
  testbed::HostRun run = Finish(host);

  EXPECT_EQ(run.log.Count("crash"), 0u) << run.log.Text();
  EXPECT_EQ(run.log.Outcomes("OpenPort"), (std::vector<std::string>{"bool:-1", "bool:-1"}));
  // One call by the script, one in the second control's handler.
  ASSERT_EQ(run.log.Outcomes("GetCardNum").size(), 2u) << run.log.Text();
  EXPECT_EQ(run.log.Outcomes("GetCardNum")[0].size(), std::string("bstr:\"0123456789\"").size())
      << "the first control's number after the garbage is not 10 digits";
  // The second control: exactly the one card, read in full, and nothing for the short frame.
  std::vector<std::string> seq = run.log.Sequence();
  const auto reopened = std::find(seq.begin(), seq.end(), "signal reopened");
  EXPECT_EQ(std::count(reopened, seq.end(), "event cardevent"), 1) << run.log.Text();
  const size_t first_of_second =
      std::count(seq.begin(), reopened, "event cardevent");  // events of the first control
  EXPECT_EQ(Values(InsideEvent(run.log, first_of_second)),
            (std::vector<std::string>{"GetCardNo bstr:\"123456789A\"",
                                      "GetCardNum bstr:\"0878082202\""}))
      << run.log.Text();
  EXPECT_EQ(run.log.Count("timeout", "cardevent"), 1u) << run.log.Text();
  EXPECT_EQ(run.log.All("canunload").at(0).field(0), "0x00000000") << run.log.Text();
}

INSTANTIATE_TEST_SUITE_P(Arch, WrenReading, ::testing::ValuesIn(testbed::kArchs), ArchParamName);

}  // namespace
}  // namespace wren_it
