#include <gtest/gtest.h>

#include "control_fixture.h"

namespace plover {
namespace {

using test::ControlTest;

TEST_F(ControlTest, SavePassAlwaysSendsItsFourBytes) {
  world.ArriveAt(20, {0xBB, 0xFF, 0x60, 0x3A});
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunSavePass, {})), "1  BBFF603A");
  EXPECT_EQ(LastSent(), (Bytes{0xAA, 0xFF, 0x60, 0x35}));
}

TEST_F(ControlTest, DownPassFrameAndItsSingleRow) {
  struct Case {
    const char* name;
    Bytes reply;
    const char* result;
  };
  const Case cases[] = {
      {"loaded", {0xBB, 0xFF, 0x50, 0x3A}, "1  BBFF503A"},
      {"refused status", {0xBB, 0xFF, 0xA0, 0x3A}, "2  BBFFA03A"},
      {"another command's byte", {0xBB, 0xFF, 0x60, 0x3A}, "2  BBFF603A"},
      {"not well-headed", {0xBA, 0xFF, 0x50, 0x3A}, "2  BAFF503A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world.ArriveAt(world.Elapsed() + 10, c.reply);
    EXPECT_EQ(Text(control.Run(ReaderCommand::FunDownPass, {u"1", u"0", u"FFFFFFFFFFFF"})), c.result);
    EXPECT_EQ(LastSent(), (Bytes{0xAA, 0xFF, 0x50, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x04}));
  }
  EXPECT_TRUE(box.shown.empty());
}

TEST_F(ControlTest, DownPassReadsOnceAndLeavesLaterBytes) {
  world.ArriveAt(10, {0xBB, 0xFF, 0x50});
  world.ArriveAt(11, {0x3A});
  world.ArriveAt(100, {0x77});
  // 10 characters: the last key byte is 0; a 13th character would be ignored.
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunDownPass, {u"2", u"1", u"A0A1A2A3A4"})), "1  BBFF50");
  EXPECT_EQ(LastSent(), (Bytes{0xAA, 0xFF, 0x50, 0x02, 0x01, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0x00, 0xA2}));
  world.AdvanceTo(200);
  EXPECT_EQ(world.Waiting(), (Bytes{0x3A, 0x77}));

  world.ArriveAt(210, {0xBB, 0xFF, 0x50, 0x00});
  control.Run(ReaderCommand::FunDownPass, {u"2", u"1", u"A0A1A2A3A4005"});
  EXPECT_EQ(LastSent(), (Bytes{0xAA, 0xFF, 0x50, 0x02, 0x01, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0x00, 0xA2}));
}

TEST_F(ControlTest, KeyCommandsWithoutAnAnswerGiveOneBlank) {
  world.ArriveAt(100, {0xBB, 0xFF});  // two bytes are not enough
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunSavePass, {})), "0 ");
  EXPECT_EQ(world.Elapsed(), 251u);
  EXPECT_EQ(world.Waiting(), (Bytes{0xBB, 0xFF}));
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunDownPass, {u"1", u"0", u""})), "0 ");
}

TEST_F(ControlTest, KeyCommandFailuresShowTheBoxAndGiveEmptyText) {
  EXPECT_EQ(control.Run(ReaderCommand::FunDownPass, {u"256", u"0", u"FFFFFFFFFFFF"}), u"");
  EXPECT_EQ(control.Run(ReaderCommand::FunDownPass, {u"1", u"-1", u"FFFFFFFFFFFF"}), u"");
  EXPECT_TRUE(world.Sent().empty());
  world.SetPortOpen(false);
  EXPECT_EQ(control.Run(ReaderCommand::FunSavePass, {}), u"");
  ASSERT_EQ(box.shown.size(), 3u);
  EXPECT_EQ(Text(box.shown[0]), "Overflow");
}

}  // namespace
}  // namespace plover
