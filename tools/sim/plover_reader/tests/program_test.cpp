// Runs plover-sim as a user would: reads its startup line, opens the pty it names, sends
// frames and reads the answers, with the program's own timing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "fault_plan.h"
#include "sim_process.h"
#include "simcore/serial_line.h"

namespace {

using namespace simtest;

// The control's side of the line: the pty slave, raw.
simcore::SerialLine OpenPort(const std::string& path) { return simcore::SerialLine::OpenTty(path); }

const Bytes kFindCard{0xAA, 0xFF, 0x70, 0x52, 0x77};
const Bytes kBeep{0xAA, 0xFF, 0xB0, 0x03, 0x0A, 0x0A, 0x14, 0xF2};

TEST(PloverSimProgram, AnswersFramesOnItsPtyAndLogsThem) {
  SimProcess sim({"--max-time", "20"});
  simcore::SerialLine port = OpenPort(PtyPath(sim));
  port.Write(kFindCard);
  EXPECT_EQ(port.ReadUpTo(8, 2000), (Bytes{0xBB, 0xFF, 0x70, 0x3A, 0x5C, 0x91, 0x0E, 0xCD}));
  EXPECT_EQ(sim.LineStarting("rx "), "rx AAFF705277");
  EXPECT_EQ(sim.LineStarting("tx "), "tx BBFF703A5C910ECD");
  sim.Send("state");
  EXPECT_EQ(sim.LineStarting("state card"), "state card=present uid=3A5C910E halted=no announce=off");
}

TEST(PloverSimProgram, SplitReplyPausesBetweenItsPieces) {
  SimProcess sim({"--max-time", "20", "--do", "fault split 3 300"});
  simcore::SerialLine port = OpenPort(PtyPath(sim));
  const auto sent = Clock::now();
  port.Write(kBeep);
  EXPECT_EQ(port.ReadUpTo(3, 1000), (Bytes{0xBB, 0xFF, 0xB0}));
  EXPECT_LT(MsSince(sent), 200);
  EXPECT_EQ(port.ReadUpTo(1, 2000), (Bytes{0xF4}));
  EXPECT_GE(MsSince(sent), 290);
}

TEST(PloverSimProgram, SilentReaderAnswersNothingThenRecovers) {
  SimProcess sim({"--max-time", "20"});
  simcore::SerialLine port = OpenPort(PtyPath(sim));
  sim.Send("fault silent");
  EXPECT_EQ(sim.LineStarting("ok"), "ok fault silent");
  port.Write(kBeep);
  EXPECT_TRUE(port.ReadUpTo(1, 300).empty());
  port.Write(kBeep);
  EXPECT_EQ(port.ReadUpTo(4, 2000), (Bytes{0xBB, 0xFF, 0xB0, 0xF4}));
}

TEST(PloverSimProgram, UnaskedBytesAndAPortReopened) {
  SimProcess sim({"--max-time", "20"});
  const std::string path = PtyPath(sim);
  { simcore::SerialLine first = OpenPort(path); }  // the control closes the port ...
  simcore::SerialLine port = OpenPort(path);        // ... and opens it again
  sim.Send("unasked BBFF0102030405");
  EXPECT_EQ(port.ReadUpTo(7, 2000), (Bytes{0xBB, 0xFF, 0x01, 0x02, 0x03, 0x04, 0x05}));
}

TEST(PloverSimProgram, CardTakenOffAndPutBackOnWhileRunning) {
  SimProcess sim({"--max-time", "20", "--announce"});
  simcore::SerialLine port = OpenPort(PtyPath(sim));
  sim.Send("card off");
  EXPECT_EQ(sim.LineStarting("ok"), "ok card off");
  port.Write(kFindCard);
  EXPECT_EQ(port.ReadUpTo(4, 2000), (Bytes{0xBB, 0xFF, 0xA0, 0xE4}));
  // Put back on, the reader tells of it unasked.
  sim.Send("card on");
  EXPECT_EQ(port.ReadUpTo(8, 2000), (Bytes{0xBB, 0xFF, 0x70, 0x3A, 0x5C, 0x91, 0x0E, 0xCD}));
}

// A megabyte of noise goes out as fast as the far end reads it, logged by its start and
// length; nothing is lost while the far end keeps reading.
TEST(PloverSimProgram, FloodReachesAReaderThatKeepsReading) {
  SimProcess sim({"--max-time", "20"});
  simcore::SerialLine port = OpenPort(PtyPath(sim));
  sim.Send("flood 1048576");
  const Bytes got = port.ReadUpTo(1048576, 10000);
  EXPECT_EQ(got.size(), 1048576u);
  EXPECT_TRUE(got == ploversim::Noise(1048576));
  EXPECT_EQ(sim.LineStarting("tx "), "tx 005DD40E2FD60E5FE59333080EF945D9... (1048576 bytes)");
  EXPECT_EQ(sim.LineStarting("flood done", 3000), "flood done sent=1048576 lost=0");
}

// Nobody reads: once the line has taken what it holds, the rest of the flood is lost
// after a second, as at a receiver that overruns; what the line held is the flood's start.
TEST(PloverSimProgram, FloodNobodyReadsOverruns) {
  SimProcess sim({"--max-time", "20"});
  simcore::SerialLine port = OpenPort(PtyPath(sim));
  const auto sent = Clock::now();
  sim.Send("flood 1048576");
  const std::string overrun = sim.LineStarting("overrun ", 5000);
  EXPECT_GE(MsSince(sent), 900);
  const std::string done = sim.LineStarting("flood done ");
  size_t sentBytes = 0, lost = 0;
  ASSERT_EQ(std::sscanf(done.c_str(), "flood done sent=%zu lost=%zu", &sentBytes, &lost), 2) << done;
  EXPECT_EQ(overrun, "overrun " + std::to_string(lost) + " bytes lost");
  EXPECT_EQ(sentBytes + lost, 1048576u);
  EXPECT_GT(sentBytes, 0u);
  const Bytes held = port.ReadUpTo(sentBytes, 3000);
  EXPECT_TRUE(held == ploversim::Noise(sentBytes)) << held.size() << " of " << sentBytes;
  EXPECT_TRUE(port.ReadUpTo(1, 300).empty());
}

TEST(PloverSimProgram, StopsByItself) {
  {
    SimProcess sim({"--max-time", "0.3"});
    PtyPath(sim);
    EXPECT_EQ(sim.LineStarting("stop", 3000), "stop max-time");
    EXPECT_EQ(sim.WaitExit(3000), 0);
  }
  {
    SimProcess sim({"--exit-on-eof", "--max-time", "20"});
    PtyPath(sim);
    sim.CloseStdin();
    EXPECT_EQ(sim.WaitExit(3000), 0);
  }
  {
    SimProcess sim({"--max-time", "20"});
    PtyPath(sim);
    sim.Send("quit");
    EXPECT_EQ(sim.WaitExit(3000), 0);
  }
  {
    SimProcess sim({"--bogus"});
    EXPECT_EQ(sim.WaitExit(3000), 2);
  }
}

}  // namespace
