#include <gtest/gtest.h>

#include "control_fixture.h"

namespace plover {
namespace {

using test::ControlTest;

// A block read's whole successful reply: BB FF, the status, 16 block bytes, a check byte.
Bytes ReadReply(uint8_t status) {
  Bytes b{0xBB, 0xFF, status};
  for (uint8_t i = 0; i < 16; ++i) b.push_back(static_cast<uint8_t>(0xD0 + i));
  b.push_back(0x5A);
  return b;
}
const char kReadReplyHex[] = "D0D1D2D3D4D5D6D7D8D9DADBDCDDDEDF5A";

TEST_F(ControlTest, BlockFramesCarryBlockKeyTypeKeyAndData) {
  control.Run(ReaderCommand::FunReadTwo, {u"4", u"0"});
  EXPECT_EQ(LastSent(), (Bytes{0xAA, 0xFF, 0x11, 0x04, 0x00, 0x40}));
  control.Run(ReaderCommand::FunRead, {u"3.5", u"0", u"FFFFFFFFFFFF"});  // halves go to the even neighbour
  EXPECT_EQ(LastSent(), (Bytes{0xAA, 0xFF, 0x10, 0x04, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x41}));
  control.Run(ReaderCommand::FunWrite, {u"8", u"0", u"010203040506", u"000102030405060708090A0B0C0D0E0F" u"FF"});  // cut at 32
  EXPECT_EQ(LastSent(), (Bytes{0xAA, 0xFF, 0x20, 0x08, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x00,
                               0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C,
                               0x0D, 0x0E, 0x0F, 0x7A}));
  control.Run(ReaderCommand::FunWriteTwo, {u"8.5", u"1", u"000102030405060708090A0B0C0D0E0F"});
  EXPECT_EQ(LastSent(), (Bytes{0xAA, 0xFF, 0x21, 0x08, 0x01, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06,
                               0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x7D}));
  control.Run(ReaderCommand::FunReadTwo, {u"2.5", u"0"});
  EXPECT_EQ(LastSent()[3], 0x02);
  EXPECT_TRUE(box.shown.empty());
}

TEST_F(ControlTest, ReadResults) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, Bytes>> arrivals;  // offsets from the call
    std::string result;
    uint32_t takes;
  };
  const std::string ok = std::string("BBFF10") + kReadReplyHex;
  const Bytes whole = ReadReply(0x10);
  const Case cases[] = {
      {"whole reply at once: no second wait", {{30, whole}}, "1 " + ok, 30},
      {"split: the rest awaited", {{30, Bytes(whole.begin(), whole.begin() + 5)}, {700, Bytes(whole.begin() + 5, whole.end())}},
       "1 " + ok, 700},
      {"no card", {{30, {0xBB, 0xFF, 0xA0, 0x1B}}}, "2 BBFFA01B", 30},
      {"refused key, its fourth byte late", {{30, {0xBB, 0xFF, 0xA1}}, {500, {0x1A}}}, "3 BBFFA11A", 500},
      {"rest of the reply too late", {{30, Bytes(whole.begin(), whole.begin() + 10)}, {1200, {0x00}}},
       "1 等待二超时BBFF10D0D1D2D3D4D5D6", 30 + 1051},
      {"not well-headed: waits for twenty in all", {{30, {0x00, 0xBB, 0xFF}}, {60, Bytes(17, 0x11)}},
       "4 00BBFF" + std::string(34, '1'), 60},
      {"no answer", {{251, {0xBB, 0xFF, 0x10}}}, "0 ", 251},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeWorld w;
    w.OpenAsPolling();
    ReaderSession session{{w, w, w, gbk, box, events}};
    for (const auto& [at, bytes] : c.arrivals) w.ArriveAt(at, bytes);
    EXPECT_EQ(Text(session.Run(ReaderCommand::FunRead, {u"4", u"0", u"FFFFFFFFFFFF"})), c.result);
    EXPECT_EQ(w.Elapsed(), c.takes);
  }
  world.ArriveAt(10, ReadReply(0x11));
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunReadTwo, {u"4", u"0"})), std::string("1 BBFF11") + kReadReplyHex);
  world.ArriveAt(world.Elapsed() + 10, ReadReply(0x10));  // another read's status
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunReadTwo, {u"4", u"0"})), std::string("4 BBFF10") + kReadReplyHex);
  EXPECT_TRUE(box.shown.empty());
}

TEST_F(ControlTest, WriteResults) {
  struct Case {
    Bytes reply;
    const char* result;
  };
  const Case cases[] = {
      {{0xBB, 0xFF, 0xAF, 0x01}, "1 BBFFAF01"},
      {{0xBB, 0xFF, 0xA0, 0x02}, "2 BBFFA002"},
      {{0xBB, 0xFF, 0xA1, 0x03}, "3 BBFFA103"},
      {{0xBB, 0xFF, 0x20, 0x04}, "4 BBFF2004"},  // its own command byte is no success
      {{0xBB, 0xFF, 0x21, 0x04}, "4 BBFF2104"},
      {{0xAA, 0xFF, 0xAF, 0x05}, "4 AAFFAF05"},
  };
  for (const Case& c : cases) {
    world.ArriveAt(world.Elapsed() + 10, c.reply);
    EXPECT_EQ(Text(control.Run(ReaderCommand::FunWrite, {u"4", u"0", u"FFFFFFFFFFFF", u"00"})), c.result);
    world.ArriveAt(world.Elapsed() + 10, c.reply);
    EXPECT_EQ(Text(control.Run(ReaderCommand::FunWriteTwo, {u"4", u"0", u"00"})), c.result);
  }
  EXPECT_TRUE(box.shown.empty());
}

TEST_F(ControlTest, WriteOfThreeBytesIsNoReplyAndTheyStay) {
  world.ArriveAt(10, {0xBB, 0xFF, 0xAF});
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunWrite, {u"4", u"0", u"FFFFFFFFFFFF", u""})), "0");
  EXPECT_EQ(world.Elapsed(), 251u);
  EXPECT_EQ(world.Waiting(), (Bytes{0xBB, 0xFF, 0xAF}));
  world.ArriveAt(300, {0x01});
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunWriteTwo, {u"4", u"0", u""})), "1 BBFFAF01");  // the next write reads them
}

TEST_F(ControlTest, BlockFailuresShowTheBoxAndGiveTheErrorResult) {
  struct Case {
    const char* name;
    std::function<std::u16string()> call;
    std::u16string result;
  };
  const std::u16string key = u"FFFFFFFFFFFF";
  const Case cases[] = {
      {"read, block 255.6", [&] { return control.Run(ReaderCommand::FunRead, {u"255.6", u"0", key}); }, u""},
      {"read, block -1", [&] { return control.Run(ReaderCommand::FunRead, {u"-1", u"0", key}); }, u""},
      {"stored-key read, key type 256", [&] { return control.Run(ReaderCommand::FunReadTwo, {u"1", u"256"}); }, u""},
      {"write, block 300", [&] { return control.Run(ReaderCommand::FunWrite, {u"300", u"0", key, u""}); }, u"0"},
      {"stored-key write, key type -0.6", [&] { return control.Run(ReaderCommand::FunWriteTwo, {u"1", u"-0.6", u""}); }, u"0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    box.shown.clear();
    EXPECT_EQ(c.call(), c.result);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(Text(box.shown[0]), "Overflow");
  }
  EXPECT_TRUE(world.Sent().empty());

  world.SetPortOpen(false);
  box.shown.clear();
  EXPECT_EQ(control.Run(ReaderCommand::FunRead, {u"1", u"0", key}), u"");
  EXPECT_EQ(control.Run(ReaderCommand::FunReadTwo, {u"1", u"0"}), u"");
  EXPECT_EQ(control.Run(ReaderCommand::FunWrite, {u"1", u"0", key, u""}), u"0");
  EXPECT_EQ(control.Run(ReaderCommand::FunWriteTwo, {u"1", u"0", u""}), u"0");
  EXPECT_EQ(box.shown.size(), 4u);
}

}  // namespace
}  // namespace plover
