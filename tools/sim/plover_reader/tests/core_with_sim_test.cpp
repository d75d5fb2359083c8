// The control's core against the running simulator over a pty, in real time: the frames
// the core builds are the ones the simulator understands, and the simulator's answers
// and faults give the results a page expects.
#include <gtest/gtest.h>

#include <time.h>

#include <string>

#include "delay_time.h"
#include "reader_session.h"
#include "pty_comm_port.h"
#include "sim_process.h"
#include "text_iconv/iconv_code_page.h"
#include "text/utf.h"

namespace {

using namespace simtest;
using plover::ReaderCommand;

class Box : public plover::MessageBoxService {
 public:
  void ShowMessage(const std::u16string& text) override { shown.push_back(::text::Utf16ToUtf8(text)); }
  std::vector<std::string> shown;
};

class Events : public plover::ControlEvents {
 public:
  void cardEvent() override { ++raised; }
  int raised = 0;
};

class CoreWithSimTest : public ::testing::Test {
 protected:
  CoreWithSimTest() : port(PtyPath(sim)) { port.SetOnComm([this] { control.OnComm(); }); }

  // Sends a request and waits for the simulator's "ok".
  void Request(const std::string& line) {
    sim.Send(line);
    ASSERT_EQ(sim.LineStarting("ok", 2000).rfind("ok", 0), 0u) << line;
  }
  static std::string Text(const std::u16string& s) { return ::text::Utf16ToUtf8(s); }

  SimProcess sim{{"--max-time", "60"}};
  PtyCommPort port;
  text::IconvCodePage gbk{"GBK"};
  Box box;
  Events events;
  plover::ReaderSession control{{port, port, port, gbk, box, events}};
};

TEST_F(CoreWithSimTest, CommandsInPollingMode) {
  ASSERT_TRUE(control.OpenPort2(u"1", u"9600"));
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunFindCard, {u"82"})), "1 BBFF703A5C910ECD");
  EXPECT_EQ(sim.LineStarting("rx "), "rx AAFF705277");
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunBeepLED, {u"3", u"10", u"10", u"20"})), "1  BBFFB0F4");
  EXPECT_EQ(sim.LineStarting("beep"), "beep count=3 time=10 delay=10 led=20");
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunShowLCD, {u"欢迎\r\n光临"})), "1 BBFFC08400");
  EXPECT_EQ(sim.LineStarting("lcd"), "lcd \"欢迎光临\"");
  control.Run(ReaderCommand::FunCloseCard, {});
  EXPECT_EQ(sim.LineStarting("rx "), "rx AAFF4015");
  EXPECT_TRUE(control.closePort());
  EXPECT_TRUE(box.shown.empty());
}

TEST_F(CoreWithSimTest, InjectedFaults) {
  ASSERT_TRUE(control.OpenPort2(u"1", u"9600"));
  struct Case {
    const char* fault;
    std::function<std::u16string()> command;
    const char* result;
  };
  const Case cases[] = {
      {"fault split 3 300", [&] { return control.Run(ReaderCommand::FunFindCard, {u"82"}); }, "1 BBFF703A5C910ECD"},
      {"fault short 5", [&] { return control.Run(ReaderCommand::FunFindCard, {u"82"}); }, "1 BBFF703A5C"},
      {"fault garbage", [&] { return control.Run(ReaderCommand::FunFindCard, {u"82"}); }, "2 5A00A5BBFF703A5C910ECD"},
      {"fault silent", [&] { return control.Run(ReaderCommand::FunBeepLED, {u"1", u"1", u"1", u"1"}); }, "0 "},
      {"fault short 3", [&] { return control.Run(ReaderCommand::FunShowLCD, {u"x"}); }, "False"},
      {"fault short 2", [&] { return control.Run(ReaderCommand::FunBeepLED, {u"1", u"1", u"1", u"1"}); }, "0 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    Request(c.fault);
    EXPECT_EQ(Text(c.command()), c.result);
    // Nothing may be left for the next case: a short answer stays in the buffer.
    port.Input();
  }
  EXPECT_EQ(box.shown, (std::vector<std::string>{"Subscript out of range"}));
}

TEST_F(CoreWithSimTest, LateAnswerBecomesTheStartOfTheNextReply) {
  ASSERT_TRUE(control.OpenPort2(u"1", u"9600"));
  Request("fault late 400");
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunBeepLED, {u"1", u"1", u"1", u"1"})), "0 ");
  plover::DelayTime(port, port, 300);
  // The beep's answer is read first (no row of the search names B0); the second wait
  // then takes the search's whole answer with it.
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunFindCard, {u"82"})), "2 BBFFB0F4BBFF703A5C910ECD");
}

// A whole card session: keys, block reads and writes with a given and with a stored
// key, a refused key, a value block changed by both operations, faults, no card.
TEST_F(CoreWithSimTest, CardSession) {
  ASSERT_TRUE(control.OpenPort2(u"1", u"9600"));
  const std::u16string factoryKey = u"FFFFFFFFFFFF", otherKey = u"112233445566";
  const std::string data = "000102030405060708090A0B0C0D0E0F";

  EXPECT_EQ(Text(control.Run(ReaderCommand::FunRead, {u"4", u"0", factoryKey})), "1 BBFF10" + std::string(32, '0') + "54");
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunWrite, {u"4", u"0", factoryKey, u"000102030405060708090A0B0C0D0E0F"})), "1 BBFFAFEB");
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunReadTwo, {u"4", u"1"})), "1 BBFF11" + data + "55");
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunRead, {u"4", u"0", otherKey})), "3 BBFFA1E5");  // refused key
  // The reader's key A for sector 1 is replaced (and refused by the card), then kept.
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunDownPass, {u"1", u"0", otherKey})), "1  BBFF5014");
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunReadTwo, {u"4", u"0"})), "3 BBFFA1E5");
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunSavePass, {})), "1  BBFF6024");
  Request("reset");
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunReadTwo, {u"4", u"0"})), "3 BBFFA1E5");  // kept over the reset
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunReadTwo, {u"4", u"1"})), "1 BBFF11" + data + "55");  // key B is FF..FF

  // A value block of 1000, 250 added with the given key, 10 taken off with the stored one.
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunWriteNumTwo, {u"1000", u"5", u"1"})), "1 BBFFAFEB");
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunWriteAdd, {u"250", u"0", u"5", u"0", factoryKey})), "1 BBFF30E204000092");
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunWriteAddTwo, {u"10", u"1", u"5", u"1"})), "1 BBFF31D8040000A9");
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunRead, {u"5", u"0", factoryKey})), "1 BBFF10D804000027FBFFFFD804000005FA05FA88");
  sim.Send("value 5");
  EXPECT_EQ(sim.LineStarting("ok"), "ok value 5 1240");
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunWriteAddTwo, {u"1", u"0", u"4", u"1"})), "4 BBFFA2E6");  // block 4 holds data

  // The reader's answer in two pieces is still one reply; a card taken off is not found.
  Request("fault split 3 300");
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunRead, {u"5", u"0", factoryKey})), "1 BBFF10D804000027FBFFFFD804000005FA05FA88");
  Request("card off");
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunReadTwo, {u"4", u"1"})), "2 BBFFA0E4");
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunWrite, {u"4", u"0", factoryKey, u"00"})), "2 BBFFA0E4");
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunFindCard, {u"82"})), "2 BBFFA0E4");
  Request("card on");
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunFindCard, {u"82"})), "1 BBFF703A5C910ECD");
  EXPECT_TRUE(box.shown.empty());
}

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

TEST_F(CoreWithSimTest, WaitingForASilentReaderSleeps) {
  ASSERT_TRUE(control.OpenPort2(u"1", u"9600"));
  Request("fault silent");
  const auto wallStart = Clock::now();
  const double cpuStart = CpuSeconds();
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunFindCard, {u"82"})), "0 ");  // the full 1000 ms final look
  const double cpu = CpuSeconds() - cpuStart;
  EXPECT_GE(MsSince(wallStart), 1000);
  EXPECT_LT(cpu, 0.1) << "a busy poll would use the whole second";
}

TEST_F(CoreWithSimTest, EventModeRaisesCardEventForUnaskedData) {
  ASSERT_TRUE(control.OpenPort1(u"1", u"9600"));
  Request("unasked BBFF01020304050607");
  plover::DelayTime(port, port, 300);
  EXPECT_EQ(events.raised, 1);
  EXPECT_EQ(Text(control.FunGetEveData()), "BBFF01020304050607");
  // A search's answer of 8 bytes is taken by the receive path, not by the command. A
  // real reader needs some 15 ms at 9600 baud to hear the frame and answer; the
  // simulator on a pty answers at once, and the command's first look at the buffer,
  // before any dispatch, would win if the test thread were held up after sending. The
  // simulator answers after the time a reader takes, with room for a loaded machine.
  Request("delay 100");
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunFindCard, {u"82"})), "0 ");
  EXPECT_EQ(events.raised, 2);
  EXPECT_EQ(Text(control.FunGetEveData()), "BBFF703A5C910ECD");
}

}  // namespace
