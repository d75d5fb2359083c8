#include "sim_session.h"

#include <gtest/gtest.h>

#include "text/iconv_code_page.h"

namespace ploversim {
namespace {

Bytes Frame(uint8_t command, Bytes data) {
  Bytes f{0xAA, 0xFF, command};
  f.reserve(data.size() + 4);  // (also keeps gcc 12's -Warray-bounds quiet)
  f.insert(f.end(), data.begin(), data.end());
  uint8_t check = 0;
  for (uint8_t b : f) check ^= b;
  f.push_back(check);
  return f;
}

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
      {"next", "error next needs hex bytes"},
      {"unasked BBFF01020304050607", "ok unasked BBFF01020304050607"},
      {"unasked zz", "error unasked needs hex bytes"},
      {"card absent", "ok card absent"},
      {"card uid 01020304", "ok card uid 01020304"},
      {"card uid 0102", "error card uid needs 4 hex bytes"},
      {"card sideways", "error card present|absent|uid HEX"},
      {"block 4", "block 4 00000000000000000000000000000000"},
      {"block 4 00112233445566778899AABBCCDDEEFF", "block 4 00112233445566778899AABBCCDDEEFF"},
      {"block 64", "error block needs a number from 0 to 63"},
      {"block 4 0011", "error block content needs 16 hex bytes"},
      {"delay 20", "ok delay 20"},
      {"delay soon", "error delay needs ms"},
      {"fault wobble", "error unknown fault 'wobble' (none, silent, late MS, split N MS, garbage [HEX], short N)"},
      {"%s%n", "error unknown request '%s%n' (try help)"},
  };
  for (const Case& c : cases) {
    const auto answer = session.OnRequest(c.request, 0);
    EXPECT_EQ(answer.empty() ? "" : answer[0], c.firstLine) << c.request;
  }
  EXPECT_EQ(session.TakeDue(0), (std::vector<Bytes>{{0xBB, 0xFF, 1, 2, 3, 4, 5, 6, 7}}));
  EXPECT_TRUE(Has(session.StateLines(), "state card=absent uid=01020304 halted=no"));
  EXPECT_FALSE(session.QuitRequested());
  session.OnRequest("quit", 0);
  EXPECT_TRUE(session.QuitRequested());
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
