// The stand-ins' script: which line a call uses, what is left, the defaults and the
// errors a page developer sees in the log.
#include "standin_script.h"

#include <gtest/gtest.h>

namespace reader_maker {
namespace {

TEST(StandinScript, EmptyScriptIsAReaderWithTheDefaultCard) {
  EXPECT_EQ(Decide("", Entry::kInit).answer.result, 1);
  EXPECT_EQ(Decide("", Entry::kOpen).answer.result, 0);
  Decision read = Decide("", Entry::kRead);
  EXPECT_EQ(read.answer.result, 0);
  EXPECT_EQ(read.answer.bytes, (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12}));
  EXPECT_FALSE(read.fromScript);
}

TEST(StandinScript, EachCallTakesTheFirstLineOfItsEntry) {
  const std::string script = "init 0\nread 3 delay 20\nopen 0x1f\nread 0 AA bb\n";
  Decision open = Decide(script, Entry::kOpen);
  EXPECT_TRUE(open.fromScript);
  EXPECT_EQ(open.answer.result, 0x1F);
  EXPECT_EQ(open.rest, "init 0\nread 3 delay 20\nread 0 AA bb\n");

  Decision read = Decide(open.rest, Entry::kRead);
  EXPECT_EQ(read.answer.result, 3);
  EXPECT_EQ(read.answer.delayMs, 20u);
  EXPECT_TRUE(read.answer.bytes.empty());  // a failed read writes nothing unless told
  Decision second = Decide(read.rest, Entry::kRead);
  EXPECT_EQ(second.answer.bytes, (std::vector<uint8_t>{0xAA, 0xBB}));
  EXPECT_EQ(second.rest, "init 0\n");
}

TEST(StandinScript, ExitLinesSayOnlyHowTheCloseAnswers) {
  const std::string script = "read 0 delay 5\nexit delay 1200\nexit thread\n";
  Decision first = Decide(script, Entry::kExit);
  EXPECT_TRUE(first.fromScript);
  EXPECT_EQ(first.answer.delayMs, 1200u);
  EXPECT_FALSE(first.answer.ownThread);
  EXPECT_EQ(first.rest, "read 0 delay 5\nexit thread\n");
  Decision second = Decide(first.rest, Entry::kExit);
  EXPECT_TRUE(second.answer.ownThread);
  EXPECT_EQ(second.answer.delayMs, 0u);
  EXPECT_FALSE(Decide(second.rest, Entry::kExit).fromScript);  // the read line is not the close's
  for (const char* bad : {"exit 0", "exit 1 delay 5", "exit delay"}) {
    EXPECT_EQ(Decide(bad, Entry::kExit).errors.size(), 1u) << bad;
  }
}

TEST(StandinScript, AnyCallCanWaitPumpingAndBeAnsweredFromTheLibrarysThread) {
  struct Case {
    const char* line;
    Entry entry;
    int32_t result;
    uint32_t delayMs;
    size_t bytes;
    bool ownThread, pump;
  };
  const Case cases[] = {{"init 1 thread", Entry::kInit, 1, 0, 0, true, false},
                        {"open 0x1f delay 300 thread", Entry::kOpen, 0x1F, 300, 0, true, false},
                        {"read 0 AA BB thread delay 40", Entry::kRead, 0, 40, 2, true, false},
                        {"read 3 pump delay 500", Entry::kRead, 3, 500, 0, false, true},
                        {"exit pump thread delay 9", Entry::kExit, 0, 9, 0, true, true}};
  for (const Case& c : cases) {
    Decision d = Decide(c.line, c.entry);
    EXPECT_TRUE(d.errors.empty()) << c.line;
    EXPECT_EQ(d.answer.ownThread, c.ownThread) << c.line;
    EXPECT_EQ(d.answer.pump, c.pump) << c.line;
    EXPECT_EQ(d.answer.result, c.result) << c.line;
    EXPECT_EQ(d.answer.delayMs, c.delayMs) << c.line;
    EXPECT_EQ(d.answer.bytes.size(), c.bytes) << c.line;
  }
  for (const char* twice : {"init 1 thread thread", "init 1 delay 5 delay 5", "init 1 pump pump"}) {
    EXPECT_EQ(Decide(twice, Entry::kInit).errors.size(), 1u) << twice;
  }
}

TEST(StandinScript, ResultsAreThirtyTwoBitsInAnyBase) {
  struct Case {
    const char* line;
    int32_t result;
  };
  const Case cases[] = {{"init -1", -1}, {"init 0xFFFFFFFF", -1}, {"init 0x80000000", -2147483647 - 1},
                        {"init 7 # comment", 7}, {"  init   42  ", 42}};
  for (const Case& c : cases) {
    Decision d = Decide(c.line, Entry::kInit);
    EXPECT_TRUE(d.fromScript) << c.line;
    EXPECT_EQ(d.answer.result, c.result) << c.line;
    EXPECT_TRUE(d.errors.empty()) << c.line;
  }
}

TEST(StandinScript, CardLinesStayAndTheLastOneLies) {
  const std::string script = "card 01 02\ncard 0A 00 0B\n";
  Decision read = Decide(script, Entry::kRead);
  EXPECT_EQ(read.answer.bytes, (std::vector<uint8_t>{0x0A, 0x00, 0x0B}));
  EXPECT_FALSE(read.fromScript);
  EXPECT_EQ(read.rest, script);

  Decision none = Decide("card none\n", Entry::kRead);
  EXPECT_EQ(none.answer.result, 1);
  EXPECT_TRUE(none.answer.bytes.empty());
}

TEST(StandinScript, BadLinesAreReportedAndNeverUsed) {
  const std::string hundredAndOne = "read 0" + [] {
    std::string bytes;
    for (int i = 0; i < 101; ++i) bytes += " 11";
    return bytes;
  }();
  const char* bad[] = {"read", "read x", "read 0 1", "read 0 GG", "open 0 12", "init 1 delay",
                       "init 1 delay -5", "init 99999999999", "beep 1", "card", "card 123"};
  for (const char* line : bad) {
    Decision d = Decide(line, Entry::kRead);
    EXPECT_EQ(d.errors.size(), 1u) << line;
    EXPECT_EQ(d.errors.front().rfind("line 1: ", 0), 0u) << d.errors.front();
    EXPECT_FALSE(d.fromScript) << line;
  }
  EXPECT_EQ(Decide(hundredAndOne, Entry::kRead).errors.size(), 1u);
}

TEST(StandinScript, LogLines) {
  EXPECT_EQ(InitLogLine(1), "MUR200Init -> 1");
  EXPECT_EQ(OpenLogLine(0, 31), "MUR200Open 0 -> 31");
  EXPECT_EQ(ReadLogLine(1, 4, true, 0, {0x78, 0x0A}), "CPU_SM1#7 1 4 buffer(zeroed) -> 0 78 0A");
  EXPECT_EQ(ReadLogLine(1, 4, false, 3, {}), "CPU_SM1#7 1 4 buffer(dirty) -> 3");
  EXPECT_EQ(ExitLogLine(), "MUR200Exit");
  EXPECT_EQ(InitLogLine(1) + LibraryThreadNote(), "MUR200Init -> 1 [library thread]");
}

}  // namespace
}  // namespace reader_maker
