#include <gtest/gtest.h>

#include "control_fixture.h"

namespace plover {
namespace {

using test::ControlTest;
using test::ExpectRaises;

const char kNegativeAmount[] = "Invalid procedure call or argument: the amount must lie between 0 and 2147483647";

TEST_F(ControlTest, WriteNumWritesTheValueBlockThroughTheBlockWrite) {
  world.ArriveAt(10, {0xBB, 0xFF, 0xAF, 0x01});
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunWriteNum, {u"1000", u"5", u"0", u"FFFFFFFFFFFF"})), "1 BBFFAF01");
  EXPECT_EQ(LastSent(), (Bytes{0xAA, 0xFF, 0x20, 0x05, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                               0xE8, 0x03, 0x00, 0x00, 0x17, 0xFC, 0xFF, 0xFF,
                               0xE8, 0x03, 0x00, 0x00, 0x05, 0xFA, 0x05, 0xFA, 0x9B}));

  // The stored-key form; no answer gives the block write's own "0".
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunWriteNumTwo, {u"0", u"4.5", u"0"})), "0");
  const Bytes& sent = LastSent();
  ASSERT_EQ(sent.size(), 22u);
  EXPECT_EQ(Bytes(sent.begin() + 3, sent.end() - 1),
            (Bytes{0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00,
                   0x04, 0xFB, 0x04, 0xFB}));
  EXPECT_TRUE(box.shown.empty());
}

TEST_F(ControlTest, WriteNumRefusedAmountGivesFalseAndSendsNothing) {
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunWriteNum, {u"2147483648", u"5", u"0", u"FFFFFFFFFFFF"})), "False");
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunWriteNumTwo, {u"-1", u"5", u"0"})), "False");
  EXPECT_TRUE(world.Sent().empty());
  ASSERT_EQ(box.shown.size(), 2u);
  EXPECT_EQ(Text(box.shown[0]), "Overflow");
  EXPECT_EQ(Text(box.shown[1]), kNegativeAmount);
}

TEST_F(ControlTest, WriteNumBlockOutOfRangeFailsTheCallBeforeTheAmount) {
  ExpectRaises(rt::kOverflow, [&] { control.Run(ReaderCommand::FunWriteNum, {u"300", u"-5", u"0", u"FFFFFFFFFFFF"}); });
  ExpectRaises(rt::kOverflow, [&] { control.Run(ReaderCommand::FunWriteNumTwo, {u"1000", u"256", u"0"}); });
  EXPECT_TRUE(box.shown.empty());
  EXPECT_TRUE(world.Sent().empty());
  // The nested write keeps its own trap: a closed port is its box and its "0".
  world.SetPortOpen(false);
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunWriteNumTwo, {u"1000", u"5", u"0"})), "0");
  EXPECT_EQ(box.shown.size(), 1u);
}

TEST_F(ControlTest, ValueOperationFrames) {
  control.Run(ReaderCommand::FunWriteAddTwo, {u"1000", u"0", u"5", u"0"});
  EXPECT_EQ(LastSent(), (Bytes{0xAA, 0xFF, 0x31, 0x00, 0x05, 0x00, 0x00, 0x00, 0x03, 0xE8, 0x8A}));
  control.Run(ReaderCommand::FunWriteAdd, {u"250", u"1", u"5", u"0", u"FFFFFFFFFFFF"});
  EXPECT_EQ(LastSent(), (Bytes{0xAA, 0xFF, 0x30, 0x01, 0x05, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                               0x00, 0x00, 0x00, 0xFA, 0x9B}));
  control.Run(ReaderCommand::FunWriteAddTwo, {u"2.5", u"0", u"5", u"0"});  // half to even
  EXPECT_EQ(LastSent(), (Bytes{0xAA, 0xFF, 0x31, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x02, 0x63}));
}

TEST_F(ControlTest, ValueOperationResults) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, Bytes>> arrivals;
    std::string add, addTwo;  // FunWriteAdd's and FunWriteAddTwo's results, status 30 / 31
    uint32_t takes;
  };
  const Case cases[] = {
      {"done", {{20, {0xBB, 0xFF, 0xFF, 1, 2, 3, 4, 5}}}, "1 BBFF@0102030405", "1 BBFF@0102030405", 20},
      {"no card", {{20, {0xBB, 0xFF, 0xA0, 0x1B}}}, "2 BBFFA01B", "2 BBFFA01B", 20},
      {"refused key", {{20, {0xBB, 0xFF, 0xA1, 0x1B}}}, "3 BBFFA11B", "3 BBFFA11B", 20},
      {"not a value block", {{20, {0xBB, 0xFF, 0xA2, 0x1B}}}, "4 BBFFA21B", "4 BBFFA21B", 20},
      {"other status: waits for eight", {{20, {0xBB, 0xFF, 0x99}}, {600, {1, 2, 3, 4, 5}}},
       "5 BBFF990102030405", "5 BBFF990102030405", 600},
      {"rest too late", {{20, {0xBB, 0xFF, 0xFF}}}, "0 BBFF@", "1 等待二超时BBFF@", 20 + 1051},
      {"no answer", {}, "0 ", "0 ", 251},
  };
  for (const Case& c : cases) {
    for (bool two : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (two ? ", stored key" : ", given key"));
      test::FakeWorld w;
      w.OpenAsPolling();
      ReaderSession session{{w, w, w, gbk, box, events}};
      const uint8_t status = two ? 0x31 : 0x30;
      for (auto [at, bytes] : c.arrivals) {
        if (bytes.size() >= 3 && bytes[2] == 0xFF) bytes[2] = status;
        w.ArriveAt(at, bytes);
      }
      std::string expected = two ? c.addTwo : c.add;
      if (auto at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, two ? "31" : "30");
      const std::u16string result = two ? session.Run(ReaderCommand::FunWriteAddTwo, {u"250", u"1", u"5", u"0"})
                                        : session.Run(ReaderCommand::FunWriteAdd, {u"250", u"1", u"5", u"0", u"FFFFFFFFFFFF"});
      EXPECT_EQ(Text(result), expected);
      EXPECT_EQ(w.Elapsed(), c.takes);
    }
  }
  EXPECT_TRUE(box.shown.empty());
}

TEST_F(ControlTest, ValueOperationFailures) {
  const std::u16string key = u"FFFFFFFFFFFF";
  // A refused amount: "0" from both, nothing sent.
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunWriteAdd, {u"2147483648", u"1", u"5", u"0", key})), "0");
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunWriteAddTwo, {u"-250", u"1", u"5", u"0"})), "0");
  EXPECT_TRUE(world.Sent().empty());
  ASSERT_EQ(box.shown.size(), 2u);
  EXPECT_EQ(Text(box.shown[1]), kNegativeAmount);

  // Anything else is trapped: "0" and empty text.
  box.shown.clear();
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunWriteAdd, {u"250", u"1", u"300", u"0", key})), "0");
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunWriteAddTwo, {u"250", u"256", u"5", u"0"})), "");
  world.SetPortOpen(false);
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunWriteAdd, {u"250", u"1", u"5", u"0", key})), "0");
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunWriteAddTwo, {u"250", u"1", u"5", u"0"})), "");
  ASSERT_EQ(box.shown.size(), 4u);
  EXPECT_EQ(Text(box.shown[0]), "Overflow");
  EXPECT_EQ(Text(box.shown[3]), "Operation valid only when the port is open");
}

}  // namespace
}  // namespace plover
