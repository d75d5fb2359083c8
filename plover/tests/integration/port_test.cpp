// Opening and closing the reader's port: reopening on another number, port and rate
// texts that cannot work, closing what is closed.
#include <algorithm>
#include <cstdio>

#include "plover_bed.h"

namespace plover_it {
namespace {

class PloverPort : public ReaderTest {};

const std::string kBeep = CallLine("FunBeepLED", {Quoted("3"), Quoted("10"), Quoted("10"), Quoted("20")});
const char kBeepFrame[] = "rx AAFFB0030A0A14F2";
const std::string kPortClosedBox =
    std::string("\"Operation valid only when the port is open\" | \"") + kBoxCaption + "\" | OK";

TEST_P(PloverPort, OpeningOnAnotherNumberClosesTheFirstPortAndReopens) {
  testbed::Simulator other(PLOVER_SIM_PATH);
  testbed::ComPortMapping otherPort = testbed::ComPortMapping::MapFree(bed().prefix(), other.device());
  const std::string otherNumber = std::to_string(otherPort.number());
  HostScript script{"create PloverOCX.Plover", Open(2), kBeep,
                    CallLine("OpenPort1", {Quoted(otherNumber), Quoted("9600")}), kBeep, Open(2), kBeep,
                    CallLine("closePort"), CallLine("closePort"), "release"};
  testbed::HostRun run = RunScript(script);

  EXPECT_EQ(Results(run.log, "OpenPort2"), (std::vector<std::string>{"bool:-1", "bool:-1"}));
  EXPECT_EQ(Results(run.log, "OpenPort1"), std::vector<std::string>{"bool:-1"});
  // The 4-byte answer stays below event mode's threshold: the command reads it itself.
  const std::string answered = Bstr(std::string("1  ") + kBeepReply);
  EXPECT_EQ(Results(run.log, "FunBeepLED"), (std::vector<std::string>(3, answered)));
  EXPECT_EQ(Results(run.log, "closePort"), (std::vector<std::string>{"bool:-1", "bool:-1"}));
  EXPECT_EQ(run.log.Count("event"), 0u) << run.log.Text();
  // Each beep went to the port open at the time.
  EXPECT_EQ(FramesReceived(), (std::vector<std::string>{kBeepFrame, kBeepFrame}));
  other.Command("state", "state keys-saved");
  EXPECT_EQ(std::count(other.lines().begin(), other.lines().end(), kBeepFrame), 1);
}

TEST_P(PloverPort, TextsThatNameNoUsablePortOrRateGiveFalseAndLeaveThePortClosed) {
  const int unmapped = testbed::UnmappedComPort(bed().prefix());
  struct Attempt {
    std::string port, rate;
    bool opens;
  };
  const std::vector<Attempt> attempts = {
      {"COM" + Port(), "9600", false},  // starts with letters: port 0
      {"", "9600", false},
      {"abc", "9600", false},
      {std::to_string(unmapped), "9600", false},
      {Port(), "abc", false},
      {Port(), "", false},
      {Port(), "9600,N,8,1", false},
      {Port(), "%s%n", false},
      // The port text's value counts: blanks are ignored, a hex reading is a number.
      {" " + Port() + " ", "9600", true},
      {"&H" + [&] { char b[8]; std::snprintf(b, sizeof b, "%X", port_->number()); return std::string(b); }(),
       "19200", true},
      {Port() + ".4", "9600", true},
  };
  HostScript script{"create PloverOCX.Plover"};
  for (const Attempt& a : attempts) {
    // Open first, so each failure is seen to close the port that was open.
    script.Add(Open(2)).Add(CallLine("OpenPort2", {Quoted(a.port), Quoted(a.rate)})).Add(kBeep);
  }
  script.Add(CallLine("closePort")).Add(CallLine("closePort")).Add(kBeep).Add("release");
  testbed::HostRun run = RunScript(script);

  const std::vector<std::string> opens = Results(run.log, "OpenPort2");
  const std::vector<std::string> beeps = Results(run.log, "FunBeepLED");
  ASSERT_EQ(opens.size(), 2 * attempts.size()) << run.log.Text();
  ASSERT_EQ(beeps.size(), attempts.size() + 1) << run.log.Text();
  const std::string answered = Bstr(std::string("1  ") + kBeepReply);
  size_t closedBeeps = 0;
  for (size_t i = 0; i < attempts.size(); ++i) {
    const Attempt& a = attempts[i];
    EXPECT_EQ(opens[2 * i], "bool:-1");
    EXPECT_EQ(opens[2 * i + 1], a.opens ? "bool:-1" : "bool:0") << "OpenPort2 \"" << a.port << "\" \"" << a.rate << "\"";
    EXPECT_EQ(beeps[i], a.opens ? answered : Bstr("0 ")) << "the beep after \"" << a.port << "\" \"" << a.rate << "\"";
    closedBeeps += !a.opens;
  }
  // Closing a closed port is fine, twice; a command then fails the trapped way.
  EXPECT_EQ(Results(run.log, "closePort"), (std::vector<std::string>{"bool:-1", "bool:-1"}));
  EXPECT_EQ(beeps.back(), Bstr("0 "));
  EXPECT_EQ(Boxes(run.log), std::vector<std::string>(closedBeeps + 1, kPortClosedBox));
  EXPECT_EQ(run.log.Count("error"), 0u) << "opening and closing never fail to the caller\n" << run.log.Text();
}

INSTANTIATE_TEST_SUITE_P(Arch, PloverPort, ::testing::ValuesIn(testbed::kArchs), ArchParamName);

}  // namespace
}  // namespace plover_it
