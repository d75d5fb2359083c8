#include "command_runner.h"

#include <gtest/gtest.h>

#include "command_frame.h"
#include "fake_world.h"
#include "text/runtime_error.h"
#include "serial/comm_errors.h"
#include "text/utf.h"
#include "wide_text.h"

namespace plover {
namespace {

using test::FakeWorld;

// Counter readings to start from: an ordinary one, and one that wraps past 2^32 in the
// middle of every wait.
constexpr uint32_t kBases[] = {5000u, 0xFFFFFF80u};

CommandProfile StrictProfile(int threshold) {
  CommandProfile p;
  p.command = 0x10;
  p.data = {0x04, 0x00};
  p.firstWait = WaitForm::kStrict;
  p.firstThreshold = threshold;
  p.firstLimit = 250;
  p.statusRows = {{{0x10}, u"1 ", 20}, {{0xA0}, u"2 ", 4}, {{0xA1}, u"3 ", 4}};
  p.otherRow = {u"4 ", 20};
  p.noReplyResult = u"0 ";
  return p;
}

CommandProfile FinalLookProfile(int threshold) {
  CommandProfile p = StrictProfile(threshold);
  p.firstWait = WaitForm::kFinalLook;
  p.firstLimit = 1000;
  return p;
}

Bytes Reply(std::initializer_list<uint8_t> head, size_t total) {
  Bytes b(head);
  for (uint8_t i = 0; b.size() < total; ++i) b.push_back(static_cast<uint8_t>(0x30 + i));
  return b;
}

std::string Text(const std::u16string& s) { return text::Utf16ToUtf8(s); }

class RunnerTest : public ::testing::Test {
 protected:
  explicit RunnerTest(uint32_t base = 5000) : world(base) { world.OpenAsPolling(); }
  std::string Run(const CommandProfile& profile) { return Text(RunCommand(link, profile)); }

  FakeWorld world;
  SerialLink link{world, world, world};
};

TEST(CommandFrame, CheckByteIsTheXorOfEverythingBefore) {
  EXPECT_EQ(BuildFrame(0x40, {}), (Bytes{0xAA, 0xFF, 0x40, 0x15}));
  EXPECT_EQ(BuildFrame(0xB0, {0x03, 0x0A, 0x0A, 0x14}),
            (Bytes{0xAA, 0xFF, 0xB0, 0x03, 0x0A, 0x0A, 0x14, 0xF2}));
  EXPECT_EQ(BuildFrame(0x11, {0x04, 0x00}), (Bytes{0xAA, 0xFF, 0x11, 0x04, 0x00, 0x40}));
  const Bytes frame = BuildFrame(0xC0, Bytes(32, 0x20));
  ASSERT_EQ(frame.size(), 36u);
  EXPECT_EQ(CheckByte(Bytes(frame.begin(), frame.end() - 1)), frame.back());
  EXPECT_EQ(CheckByte(frame), 0);
}

TEST_F(RunnerTest, SendsTheFrameAndReportsEveryByteReadAsHex) {
  world.ArriveAt(40, Reply({0xBB, 0xFF, 0x10, 0x0A}, 20));
  EXPECT_EQ(Run(StrictProfile(3)), "1 BBFF100A" "3031323334353637" "38393A3B3C3D3E3F");
  ASSERT_EQ(world.Sent().size(), 1u);
  EXPECT_EQ(world.Sent()[0], (Bytes{0xAA, 0xFF, 0x10, 0x04, 0x00, 0x41}));
  EXPECT_EQ(world.Elapsed(), 40u);
}

TEST_F(RunnerTest, BytesWaitingBeforeTheFrameAreTheStartOfTheReply) {
  world.ArriveAt(0, {0x00, 0x11});  // left over or sent unasked
  world.ArriveAt(10, {0xBB, 0xFF, 0x10});
  // Classified by the other row, although the true reply follows the leftovers.
  EXPECT_EQ(Run(StrictProfile(3)), "4 0011BBFF10");
  EXPECT_EQ(world.Elapsed(), 10u);
  EXPECT_TRUE(world.Waiting().empty());
}

struct FirstWaitCase {
  const char* name;
  bool finalLook;
  int threshold;
  uint32_t arrival;
  size_t count;
  const char* result;
  uint32_t endsAt;
  size_t leftInBuffer;  // for the next command, once the late bytes are in too
};

TEST_F(RunnerTest, FirstWaitLimitsAreExact) {
  const FirstWaitCase cases[] = {
      {"strict: arrival at the limit still counts", false, 4, 250, 4, "2 BBFFA0AA", 250, 0},
      {"strict: gives up only past the limit", false, 4, 251, 4, "0 ", 251, 4},
      {"strict: three bytes satisfy three", false, 3, 100, 3, "2 BBFFA0", 100, 0},
      {"strict: three bytes do not satisfy four", false, 4, 100, 3, "0 ", 251, 3},
      {"final look: leaves at once at the threshold", true, 4, 500, 4, "2 BBFFA0AA", 500, 0},
      {"final look: three bytes by the limit are read", true, 4, 1000, 3, "2 BBFFA0", 1000, 0},
      {"final look: a byte after the limit is too late", true, 4, 1001, 3, "0 ", 1000, 3},
      {"final look: two bytes are no reply", true, 4, 10, 2, "0 ", 1000, 2},
  };
  for (uint32_t base : kBases) {
    for (const FirstWaitCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(base));
      FakeWorld w(base);
      w.OpenAsPolling();
      SerialLink l{w, w, w};
      const Bytes reply = Bytes{0xBB, 0xFF, 0xA0, 0xAA};
      w.ArriveAt(c.arrival, Bytes(reply.begin(), reply.begin() + static_cast<long>(c.count)));
      const CommandProfile p = c.finalLook ? FinalLookProfile(c.threshold) : StrictProfile(c.threshold);
      EXPECT_EQ(Text(RunCommand(l, p)), c.result);
      EXPECT_EQ(w.Elapsed(), c.endsAt);
      w.AdvanceTo(2000);
      EXPECT_EQ(w.Waiting().size(), c.leftInBuffer);
    }
  }
}

TEST_F(RunnerTest, ShortReplyStaysForTheNextCommand) {
  world.ArriveAt(100, {0xBB, 0xFF, 0xAF});
  CommandProfile write = StrictProfile(4);
  write.statusRows = {{{0xAF}, u"1 ", 0}};
  write.noReplyResult = u"0";
  EXPECT_EQ(Run(write), "0");
  EXPECT_EQ(Run(StrictProfile(3)), "4 BBFFAF");  // the next command reads them at once
  EXPECT_EQ(world.Elapsed(), 251u);
}

TEST_F(RunnerTest, RowsAreTestedInOrderThenTheOtherRow) {
  struct Case {
    Bytes reply;
    const char* code;
  };
  const Case cases[] = {
      {{0xBB, 0xFF, 0x10}, "1 "}, {{0xBB, 0xFF, 0xA0}, "2 "}, {{0xBB, 0xFF, 0xA1}, "3 "},
      {{0xBB, 0xFF, 0x99}, "9 "}, {{0xBB, 0xFE, 0x10}, "9 "}, {{0xAB, 0xFF, 0x10}, "9 "},
      {{0x10, 0xBB, 0xFF}, "9 "}, {{0xBB, 0xFF, 0x0A}, "9 "},
  };
  for (const Case& c : cases) {
    FakeWorld w;
    w.OpenAsPolling();
    SerialLink l{w, w, w};
    CommandProfile p = StrictProfile(3);
    p.statusRows = {{{0x10}, u"1 ", 0}, {{0xA0}, u"2 ", 0}, {{0xA1}, u"3 ", 0}, {{0x10}, u"8 ", 0}};
    p.otherRow = {u"9 ", 0};
    w.ArriveAt(0, c.reply);
    EXPECT_EQ(Text(RunCommand(l, p)), c.code + Text(ReplyHex(c.reply)));
  }
}

TEST_F(RunnerTest, TestingAByteThatDidNotComeIsAFailure) {
  CommandProfile p = FinalLookProfile(4);
  p.statusRows = {{{0xC0, 0x84}, u"1 ", 0}};
  world.ArriveAt(0, {0x00, 0x00, 0x00});  // not even well-headed: still tested
  try {
    RunCommand(link, p);
    ADD_FAILURE() << "no failure";
  } catch (const rt::RuntimeError& e) {
    EXPECT_EQ(e.number(), rt::kSubscriptOutOfRange.number);
  }
}

struct SecondWaitCase {
  const char* name;
  SecondWait form;
  uint32_t restAt;  // after the first chunk, which comes at 0; 0 = never
  const char* result;
  uint32_t endsAt;
};

TEST_F(RunnerTest, SecondWaitForms) {
  const std::string head = "BBFF10";
  const std::string rest = "30313233343536373839" "3A3B3C3D3E3F40";  // 17 bytes
  const SecondWaitCase cases[] = {
      {"strict: rest at the limit", SecondWait::kStrictTimeoutText, 1050, "", 1050},
      {"strict: no rest, time-out text", SecondWait::kStrictTimeoutText, 0, "T", 1051},
      {"strict: rest just past the limit is still read", SecondWait::kStrictTimeoutText, 1051,
       "TR", 1051},
      {"strict: no rest, code becomes 0", SecondWait::kStrictTimeoutZero, 0, "Z", 1051},
      {"final look: rest at the limit", SecondWait::kFinalLook, 1000, "", 1000},
      {"final look: no rest, no time-out outcome", SecondWait::kFinalLook, 1001, "S", 1000},
  };
  for (uint32_t base : kBases) {
    for (const SecondWaitCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(base));
      FakeWorld w(base);
      w.OpenAsPolling();
      SerialLink l{w, w, w};
      const Bytes full = Reply({0xBB, 0xFF, 0x10}, 20);
      w.ArriveAt(0, Bytes(full.begin(), full.begin() + 3));
      if (c.restAt) w.ArriveAt(c.restAt, Bytes(full.begin() + 3, full.end()));
      CommandProfile p = StrictProfile(3);
      p.secondWait = c.form;
      const std::string outcome = c.result;
      std::string expected;
      if (outcome.empty()) expected = "1 " + head + rest;
      else if (outcome == "T") expected = "1 " + Text(kSecondWaitTimedOut) + head;
      else if (outcome == "TR") expected = "1 " + Text(kSecondWaitTimedOut) + head + rest;
      else if (outcome == "Z") expected = "0 " + head;
      else expected = "1 " + head;  // "S": short, as it came
      EXPECT_EQ(Text(RunCommand(l, p)), expected);
      EXPECT_EQ(w.Elapsed(), c.endsAt);
    }
  }
}

TEST_F(RunnerTest, CompleteFirstChunkDoesNotWaitAgain) {
  const Bytes full = Reply({0xBB, 0xFF, 0x10}, 20);
  for (SecondWait form : {SecondWait::kStrictTimeoutText, SecondWait::kFinalLook}) {
    FakeWorld w;
    w.OpenAsPolling();
    SerialLink l{w, w, w};
    w.ArriveAt(0, full);
    w.ArriveAt(5, {0xEE});  // would be read by any further wait
    CommandProfile p = StrictProfile(3);
    p.secondWait = form;
    EXPECT_EQ(RunCommand(l, p), u"1 " + ReplyHex(full));
    EXPECT_EQ(w.Elapsed(), 0u);
    // The strict form reads the (empty) buffer a second time; the final look does not.
    EXPECT_EQ(w.InputCalls(), form == SecondWait::kFinalLook ? 1 : 2);
  }
}

TEST_F(RunnerTest, LongerFirstChunkIsKeptWhole) {
  world.ArriveAt(0, {0xBB, 0xFF, 0xA0, 0x01, 0x02, 0x03});
  CommandProfile p = StrictProfile(3);
  p.secondWait = SecondWait::kFinalLook;
  EXPECT_EQ(Run(p), "2 BBFFA0010203");
}

TEST_F(RunnerTest, SeparatorSitsBetweenCodeAndHex) {
  CommandProfile p = StrictProfile(3);
  p.separator = u" ";
  world.ArriveAt(0, {0xBB, 0xFF, 0xA0, 0x5F});
  EXPECT_EQ(Run(p), "2  BBFFA05F");
}

TEST_F(RunnerTest, WaitsDispatchMessagesAndSleepInsteadOfSpinning) {
  std::vector<uint32_t> ranAt;
  world.PostAt(100, [&] { ranAt.push_back(world.Elapsed()); });
  world.PostAt(200, [&] { ranAt.push_back(world.Elapsed()); });
  EXPECT_EQ(Run(FinalLookProfile(3)), "0 ");
  EXPECT_EQ(ranAt, (std::vector<uint32_t>{100, 200}));
  // One poll per happening and one for the limit, not thousands.
  EXPECT_LE(world.Dispatches(), 4);
}

TEST_F(RunnerTest, ClosedPortFailsOnSending) {
  world.SetPortOpen(false);
  try {
    RunCommand(link, StrictProfile(3));
    ADD_FAILURE() << "no failure";
  } catch (const rt::RuntimeError& e) {
    EXPECT_EQ(e.number(), serial::kErrPortNotOpen.number);
  }
}

}  // namespace
}  // namespace plover
