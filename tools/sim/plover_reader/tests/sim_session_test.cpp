#include "sim_session.h"

#include <gtest/gtest.h>

#include "frames.h"
#include "text_iconv/iconv_code_page.h"

namespace ploversim {
namespace {

class SessionTest : public ::testing::Test {
 protected:
  bool Has(const std::vector<std::string>& lines, const std::string& wanted) {
    for (const std::string& l : lines)
      if (l == wanted) return true;
    return false;
  }
  text::IconvCodePage gbk{"GBK"};
  SimSession session{gbk};
};

TEST_F(SessionTest, LogsTheFrameAndAnswersIt) {
  const auto log = session.OnWire(Frame(0x70, {0x52}), 1000);
  EXPECT_EQ(log, (std::vector<std::string>{"rx AAFF705277"}));
  EXPECT_EQ(session.NextDeadline(), 1000u);
  EXPECT_EQ(session.TakeDue(1000), (std::vector<Bytes>{{0xBB, 0xFF, 0x70, 0x3A, 0x5C, 0x91, 0x0E, 0xCD}}));
  EXPECT_FALSE(session.NextDeadline());
}

TEST_F(SessionTest, FramesSplitAcrossReadsAndJunkAreLoggedAsTheyCame) {
  EXPECT_TRUE(session.OnWire({0x00, 0xAA, 0xFF}, 0) == (std::vector<std::string>{"rx-junk 00"}));
  EXPECT_EQ(session.OnWire({0x60, 0x35}, 10), (std::vector<std::string>{"rx AAFF6035"}));
  session.OnWire({0xAA, 0xFF, 0xB0, 0x01}, 20);
  EXPECT_TRUE(session.OnTick(519).empty());
  EXPECT_EQ(session.OnTick(520), (std::vector<std::string>{"rx-junk AAFFB001"}));
}

TEST_F(SessionTest, TimedFaultsAndOrder) {
  EXPECT_EQ(session.OnRequest("fault split 3 300", 0), (std::vector<std::string>{"ok fault split 3 300"}));
  const auto log = session.OnWire(Frame(0xB0, {3, 10, 10, 20}), 100);
  EXPECT_TRUE(Has(log, "fault split 3 300 applied"));
  EXPECT_TRUE(Has(log, "beep count=3 time=10 delay=10 led=20"));
  session.OnRequest("fault late 400", 100);
  session.OnWire(Frame(0x60, {}), 150);  // answered after the split reply, 400 ms late
  EXPECT_EQ(session.TakeDue(100), (std::vector<Bytes>{{0xBB, 0xFF, 0xB0}}));
  EXPECT_TRUE(session.TakeDue(399).empty());
  EXPECT_EQ(session.TakeDue(400), (std::vector<Bytes>{{0xF4}}));
  EXPECT_EQ(session.NextDeadline(), 800u);
  EXPECT_EQ(session.TakeDue(800), (std::vector<Bytes>{{0xBB, 0xFF, 0x60, 0x24}}));
}

TEST_F(SessionTest, LcdTextIsShownAsUtf8) {
  Bytes display{0xBB, 0xB6, 0xD3, 0xAD, 'O', 'K', 0x09};  // 欢迎OK and a tab
  display.resize(32, 0x20);
  const auto log = session.OnWire(Frame(0xC0, display), 0);
  EXPECT_TRUE(Has(log, "lcd \"欢迎OK\\x09\""));
  EXPECT_TRUE(Has(session.StateLines(), "state lcd \"欢迎OK\\x09\""));
}

TEST_F(SessionTest, Requests) {
  struct Case {
    std::string request;
    std::string firstLine;
  };
  const Case cases[] = {
      {"", ""},
      {"# a comment", ""},
      {"next BBFFA01B", "ok next BBFFA01B"},
      {"next", "error usage: next HEX"},
      {"next BB FF A0 1B", "ok next BBFFA01B"},
      {"unasked BBFF01020304050607", "ok unasked BBFF01020304050607"},
      {"unasked zz", "error unasked needs hex bytes"},
      {"card absent", "ok card absent"},
      {"card new 01020304", "ok card new 01020304"},
      {"card new 0102", "error a card's identity is 4 hex bytes"},
      {"card sideways", "error usage: card on|off|new [UID]"},
      {"card off", "ok card off"},
      {"block 4", "ok block 4 00000000000000000000000000000000"},
      {"block 4 00112233445566778899AABBCCDDEEFF", "ok block 4 00112233445566778899AABBCCDDEEFF"},
      {"block 4 00112233 44556677 8899AABB CCDDEEFF", "ok block 4 00112233445566778899AABBCCDDEEFF"},
      {"block 3", "ok block 3 FFFFFFFFFFFFFF078069FFFFFFFFFFFF"},
      {"block 64", "error a block is a number from 0 to 63"},
      {"block 4 0011", "error a block is 16 hex bytes"},
      {"value 5", "ok value 5 is not a value block"},
      {"value 5 1000", "ok value 5 1000"},
      {"value 6 -2147483648", "ok value 6 -2147483648"},
      {"value 6 2147483648", "error a value is a whole number that fits 32 bits"},
      {"value 7 1", "error block 7 cannot be a value block"},
      {"key 15", "ok key 15 A=FFFFFFFFFFFF B=FFFFFFFFFFFF kept-A=FFFFFFFFFFFF kept-B=FFFFFFFFFFFF"},
      {"key 16", "error a sector is a number from 0 to 15"},
      {"reset", "ok reset"},
      {"announce on", "ok announce on"},
      {"announce maybe", "error usage: announce on|off"},
      {"delay 20", "ok delay 20"},
      {"delay soon", "error delay needs ms"},
      {"fault wobble", "error unknown fault 'wobble' (none, silent, late MS, split N MS, garbage [HEX], short N, "
                       "dribble MS, flood N)"},
      {"fault dribble 200", "ok fault dribble 200"},
      {"fault flood 1048576 always", "ok fault flood 1048576 always"},
      {"fault none", "ok fault none"},
      {"flood 0", "error flood needs a byte count from 1 to 16777216"},
      {"flood lots", "error flood needs a byte count from 1 to 16777216"},
      {"fault garbage 00 11 always", "ok fault garbage 0011 always"},
      {"%s%n", "error unknown command \"%s%n\""},
  };
  for (const Case& c : cases) {
    const auto answer = session.OnRequest(c.request, 0);
    EXPECT_EQ(answer.empty() ? "" : answer[0], c.firstLine) << c.request;
  }
  EXPECT_EQ(session.TakeDue(0), (std::vector<Bytes>{{0xBB, 0xFF, 1, 2, 3, 4, 5, 6, 7}}));
  EXPECT_EQ(session.reader().card().Raw(5), ValueBlock(1000, 5));
  EXPECT_TRUE(Has(session.StateLines(), "state card=absent uid=01020304 halted=no announce=on"));
  EXPECT_FALSE(session.QuitRequested());
  session.OnRequest("quit", 0);
  EXPECT_TRUE(session.QuitRequested());
}

TEST_F(SessionTest, HelpNamesEveryRequest) {
  const auto help = session.OnRequest("help", 0);
  for (const char* verb : {"help", "state", "fault", "next", "unasked", "flood", "card", "block", "value",
                           "key", "reset", "announce", "delay", "quit"}) {
    bool found = false;
    for (const std::string& line : help) found = found || line.rfind(std::string(verb) + " ", 0) == 0;
    EXPECT_TRUE(found) << verb;
  }
}

// The card is put on and taken off while the control talks to the reader.
TEST_F(SessionTest, CardComesAndGoesDuringASession) {
  const Bytes readBlock4 = Frame(0x10, {4, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  session.OnRequest("card off", 0);
  session.OnWire(readBlock4, 10);
  EXPECT_EQ(session.TakeDue(10), (std::vector<Bytes>{{0xBB, 0xFF, 0xA0, 0xE4}}));

  session.OnRequest("announce on", 20);
  session.OnRequest("card on", 30);
  // The reader tells of the card at once, unasked.
  EXPECT_EQ(session.TakeDue(30), (std::vector<Bytes>{{0xBB, 0xFF, 0x70, 0x3A, 0x5C, 0x91, 0x0E, 0xCD}}));
  session.OnWire(readBlock4, 40);
  const auto due = session.TakeDue(40);
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].size(), 20u);
  EXPECT_EQ(due[0][2], 0x10);

  session.OnRequest("card new 01020304", 50);
  EXPECT_EQ(session.TakeDue(50), (std::vector<Bytes>{{0xBB, 0xFF, 0x70, 1, 2, 3, 4, 0x30}}));
}

// Faults spoil the answers of the card commands as they do every other.
TEST_F(SessionTest, FaultsApplyToCardCommands) {
  session.OnRequest("value 5 1000", 0);
  session.OnRequest("fault split 3 300", 0);
  // Add 250 with the reader's key A of sector 1.
  session.OnWire(Frame(0x31, {0, 5, 0, 0, 0, 0, 0xFA}), 0);
  EXPECT_EQ(session.TakeDue(0), (std::vector<Bytes>{{0xBB, 0xFF, 0x31}}));
  EXPECT_EQ(session.TakeDue(300), (std::vector<Bytes>{{0xE2, 0x04, 0x00, 0x00, 0x93}}));
  EXPECT_EQ(session.OnRequest("value 5", 300), (std::vector<std::string>{"ok value 5 1250"}));

  session.OnRequest("fault silent", 400);
  session.OnWire(Frame(0x50, {1, 0, 1, 2, 3, 4, 5, 6}), 400);
  EXPECT_FALSE(session.NextDeadline());  // no answer, but the key is loaded
  EXPECT_EQ(session.OnRequest("key 1", 400)[0],
            "ok key 1 A=010203040506 B=FFFFFFFFFFFF kept-A=FFFFFFFFFFFF kept-B=FFFFFFFFFFFF");
  EXPECT_TRUE(Has(session.StateLines(), "state keys-saved=no"));
  session.OnRequest("reset", 500);
  EXPECT_TRUE(Has(session.StateLines(), "state keys-saved=yes"));
}

// Noise sent unasked queues behind what is already on its way, and the answer to the
// next frame queues behind the noise.
TEST_F(SessionTest, FloodNowAndTheAnswerAfterIt) {
  session.OnRequest("fault split 3 300", 0);
  session.OnWire(Frame(0xB0, {3, 10, 10, 20}), 0);
  EXPECT_EQ(session.OnRequest("flood 100000", 10), (std::vector<std::string>{"ok flood 100000"}));
  session.OnWire(Frame(0x60, {}), 20);
  EXPECT_EQ(session.TakeDue(0), (std::vector<Bytes>{{0xBB, 0xFF, 0xB0}}));
  const auto due = session.TakeDue(300);
  ASSERT_EQ(due.size(), 3u);
  EXPECT_EQ(due[0], (Bytes{0xF4}));
  EXPECT_EQ(due[1], Noise(100000));
  EXPECT_EQ(due[2], (Bytes{0xBB, 0xFF, 0x60, 0x24}));
}

TEST_F(SessionTest, ReplacedAnswerAndReplyDelay) {
  session.OnRequest("next BBFFA01B", 0);
  session.SetReplyDelay(20);
  session.OnWire(Frame(0x70, {0x52}), 0);
  EXPECT_TRUE(session.TakeDue(19).empty());
  EXPECT_EQ(session.TakeDue(20), (std::vector<Bytes>{{0xBB, 0xFF, 0xA0, 0x1B}}));
}

}  // namespace
}  // namespace ploversim
