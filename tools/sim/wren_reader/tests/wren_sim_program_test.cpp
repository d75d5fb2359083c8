// The wren-sim program as a test or a person drives it: commands in, frames out on the
// pty, one log line for each.
#include <signal.h>

#include <gtest/gtest.h>

#include "simcore/hex_text.h"
#include "testbed/simulator.h"
#include "wren_reader/card_frames.h"

namespace wren_sim {
namespace {

using testbed::Duration;

const CardId kCard{0x12, 0x34, 0x56, 0x78, 0x9A};
const CardId kOther{0x01, 0x00, 0x00, 0x01, 0x00};

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class WrenSim : public ::testing::Test {
 protected:
  testbed::Simulator sim{WREN_SIM_PATH};
  // The control's end of the line.
  simcore::SerialLine far = simcore::SerialLine::OpenTty(sim.device());
};

TEST_F(WrenSim, SendsWhatEachCommandAsksForAndLogsIt) {
  struct Case {
    const char* command;
    Bytes bytes;
  };
  const Case cases[] = {
      {"card 123456789A", CardFrame(kCard)},
      {"broken 123456789A", BrokenFrame(kCard)},
      {"double 123456789A 0100000100", Concat(CardFrame(kCard), CardFrame(kOther))},
      {"short 3", ShortFrame(kCard, 3)},
      {"short 7 0100000100", ShortFrame(kOther, 7)},
      {"raw 01 02 0304", {0x01, 0x02, 0x03, 0x04}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sim.Command(c.command), "sent " + simcore::ToHex(c.bytes)) << c.command;
    EXPECT_EQ(far.ReadUpTo(c.bytes.size() + 1, 300), c.bytes) << c.command;
  }
}

TEST_F(WrenSim, NoiseIsAsManyBytesAsAskedFor) {
  std::string reply = sim.Command("noise 40");
  Bytes got = far.ReadUpTo(41, 300);
  EXPECT_EQ(got.size(), 40u);
  EXPECT_EQ(reply, "sent " + simcore::ToHex(got));
}

TEST_F(WrenSim, RefusesCommandsItCannotUseAndCarriesOn) {
  for (const char* bad : {"card 123", "card 123456789A 00", "short 8", "short 0", "noise 0",
                          "raw 1", "double 123456789A", "frame 123456789A"}) {
    EXPECT_THROW(sim.Command(bad), std::runtime_error) << bad;
  }
  EXPECT_TRUE(far.Read(64, 100).empty()) << "a refused command sent something";
  sim.Command("card 123456789A");
  EXPECT_EQ(far.ReadUpTo(8, 1000), CardFrame(kCard));
}

TEST_F(WrenSim, LogsWhatTheControlSends) {
  far.Write({0xAA, 0x55});
  sim.Command("help", "usage ");  // any answer: the received line comes before it
  bool seen = false;
  for (const auto& line : sim.lines()) seen = seen || line == "received AA 55";
  EXPECT_TRUE(seen);
}

TEST(WrenSimProgram, RunsItsCommandOptionsFirst) {
  testbed::Simulator sim(WREN_SIM_PATH, {"-c", "card 0100000100", "-c", "raw FF"});
  simcore::SerialLine far = simcore::SerialLine::OpenTty(sim.device());
  EXPECT_EQ(far.ReadUpTo(9, 2000), Concat(CardFrame(kOther), {0xFF}));
}

TEST(WrenSimProgram, StopsByItselfAfterItsMaximumRunTime) {
  testbed::LiveProcess sim({{WREN_SIM_PATH, "--max-seconds", "1"}, {}, {}, Duration(10000)});
  EXPECT_EQ(sim.ReadLine(Duration(2000)).value_or("").rfind("pty ", 0), 0u);
  EXPECT_EQ(sim.ReadLine(Duration(4000)), "stop max run time");
  testbed::ProcessResult r = sim.Wait();
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0);
}

TEST(WrenSimProgram, EndsWithStdinOnlyWhenToldTo) {
  testbed::LiveProcess told({{WREN_SIM_PATH, "--exit-on-eof"}, {}, {}, Duration(10000)});
  testbed::LiveProcess not_told({{WREN_SIM_PATH}, {}, {}, Duration(10000)});
  ASSERT_TRUE(told.ReadLine(Duration(2000)));
  ASSERT_TRUE(not_told.ReadLine(Duration(2000)));
  told.CloseStdin();
  not_told.CloseStdin();
  EXPECT_EQ(told.ReadLine(Duration(3000)), "stop stdin closed");
  EXPECT_EQ(told.Wait().exit_code, 0);
  EXPECT_EQ(not_told.ReadLine(Duration(500)), std::nullopt);
  EXPECT_EQ(kill(not_told.pid(), 0), 0) << "stopped although not told to";
}

TEST(WrenSimProgram, RejectsUnknownOptions) {
  for (std::vector<std::string> args : {std::vector<std::string>{"--bogus"},
                                        {"--max-seconds", "0"},
                                        {"--tty"},
                                        {"--tty", "/dev/null"}}) {
    args.insert(args.begin(), WREN_SIM_PATH);
    testbed::ProcessResult r = testbed::RunProcess({args, {}, {}, Duration(5000)});
    EXPECT_NE(r.exit_code, 0) << args[1];
    EXPECT_FALSE(r.err.empty()) << args[1];
  }
}

}  // namespace
}  // namespace wren_sim
