#include <gtest/gtest.h>

#include "command_frame.h"
#include "control_fixture.h"
#include "text/runtime_error.h"
#include "serial/comm_errors.h"

namespace plover {
namespace {

using test::ControlTest;
using test::ExpectRaises;

// --- FunCloseCard ---

TEST_F(ControlTest, CloseCardSendsItsFourBytesAndDoesNotWait) {
  control.Run(ReaderCommand::FunCloseCard, {});
  ASSERT_EQ(world.Sent().size(), 1u);
  EXPECT_EQ(LastSent(), (Bytes{0xAA, 0xFF, 0x40, 0x15}));
  EXPECT_EQ(world.Elapsed(), 0u);
  EXPECT_EQ(world.InputCalls(), 0);

  // Whatever the reader answers becomes the start of the next reply.
  world.ArriveAt(20, {0xBB, 0xFF, 0x40, 0x3B});
  world.ArriveAt(300, {0xBB, 0xFF, 0x70, 1, 2, 3, 4, 5});
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunFindCard, {u"82"})), "2 BBFF403B" "BBFF700102030405");
}

TEST_F(ControlTest, UntrappedCommandsLetFailuresReachTheCaller) {
  ExpectRaises(rt::kOverflow, [&] { control.Run(ReaderCommand::FunFindCard, {u"256"}); });
  ExpectRaises(rt::kOverflow, [&] { control.Run(ReaderCommand::FunFindCard, {std::u16string(100000, u'9')}); });
  EXPECT_TRUE(world.Sent().empty());
  world.SetPortOpen(false);
  ExpectRaises(serial::kErrPortNotOpen, [&] { control.Run(ReaderCommand::FunFindCard, {u"82"}); });
  ExpectRaises(serial::kErrPortNotOpen, [&] { control.Run(ReaderCommand::FunCloseCard, {}); });
  EXPECT_TRUE(box.shown.empty());
}

// --- FunBeepLED ---

TEST_F(ControlTest, BeepLEDFrameAndResultsWithTwoBlanks) {
  struct Case {
    Bytes reply;
    const char* result;
  };
  const Case cases[] = {
      {{0xBB, 0xFF, 0xB0, 0x0B}, "1  BBFFB00B"},
      {{0xBB, 0xFF, 0xBA, 0x01}, "2  BBFFBA01"},
      {{0xBB, 0xFF, 0x70, 0x01}, "3  BBFF7001"},
      {{0x00, 0xBB, 0xFF, 0xB0}, "3  00BBFFB0"},
  };
  for (const Case& c : cases) {
    world.ArriveAt(world.Elapsed() + 30, c.reply);
    EXPECT_EQ(Text(control.Run(ReaderCommand::FunBeepLED, {u"3", u"10", u"10", u"20"})), c.result);
    EXPECT_EQ(LastSent(), (Bytes{0xAA, 0xFF, 0xB0, 0x03, 0x0A, 0x0A, 0x14, 0xF2}));
  }
  EXPECT_TRUE(box.shown.empty());
}

TEST_F(ControlTest, BeepLEDWithoutAnswerGivesUpAfter250ms) {
  world.ArriveAt(251, {0xBB, 0xFF, 0xB0, 0x0B});
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunBeepLED, {u"1", u"1", u"1", u"1"})), "0 ");
  EXPECT_EQ(world.Elapsed(), 251u);
  EXPECT_EQ(world.Waiting().size(), 4u);
}

TEST_F(ControlTest, BeepLEDFailuresShowOneBoxAndGiveZero) {
  const std::u16string ok = u"10";
  struct Case {
    const char* name;
    std::u16string num, time, delay, led;
  };
  const Case cases[] = {
      {"count 256", u"256", ok, ok, ok},
      {"time -1", ok, u"-1", ok, ok},
      {"delay 255.5", ok, ok, u"255.5", ok},
      {"LED time huge", ok, ok, ok, std::u16string(100000, u'9')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    box.shown.clear();
    EXPECT_EQ(Text(control.Run(ReaderCommand::FunBeepLED, {c.num, c.time, c.delay, c.led})), "0 ");
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0], u"Overflow");
  }
  EXPECT_TRUE(world.Sent().empty());

  box.shown.clear();
  world.SetPortOpen(false);
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunBeepLED, {u"3", u"10", u"10", u"20"})), "0 ");
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(Text(box.shown[0]), serial::kErrPortNotOpen.description);
}

TEST_F(ControlTest, BeepLEDRoundsHalvesToEven) {
  world.ArriveAt(0, {0xBB, 0xFF, 0xB0, 0x0B});
  control.Run(ReaderCommand::FunBeepLED, {u"2.5", u"3.5", u"&HFF", u"abc"});
  EXPECT_EQ(Bytes(LastSent().begin() + 3, LastSent().end() - 1), (Bytes{2, 4, 0xFF, 0}));
}

// --- FunShowLCD ---

Bytes Display(std::initializer_list<uint8_t> start) {
  Bytes d(start);
  d.resize(32, 0x20);
  return d;
}

TEST_F(ControlTest, ShowLCDSendsThirtyTwoDisplayBytes) {
  struct Case {
    const char* name;
    std::u16string text;
    Bytes display;
  };
  Bytes cut(31, 'a');
  cut.push_back(0xD6);
  const Case cases[] = {
      {"empty: all blanks", u"", Display({})},
      {"short", u"Hi", Display({'H', 'i'})},
      {"line breaks dropped", u"A\r\nB\nC", Display({'A', 'B', 'C'})},
      {"tab kept", u"A\tB", Display({'A', 0x09, 'B'})},
      {"Chinese in GBK", u"欢迎", Display({0xBB, 0xB6, 0xD3, 0xAD})},
      {"long: first 32 bytes", std::u16string(40, u'x'), Bytes(32, 'x')},
      {"double-byte cut at byte 32", std::u16string(31, u'a') + u"中", cut},
      {"hostile", u"%s%n", Display({'%', 's', '%', 'n'})},
      {"lone surrogate", std::u16string(1, u'\xDC00'), Display({'?'})},
      {"huge", std::u16string(100000, u'中'),
       [] { Bytes b; for (int i = 0; i < 16; ++i) { b.push_back(0xD6); b.push_back(0xD0); } return b; }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world.ArriveAt(world.Elapsed() + 50, {0xBB, 0xFF, 0xC0, 0x84, 0x7B});
    EXPECT_EQ(Text(control.Run(ReaderCommand::FunShowLCD, {c.text})), "1 BBFFC0847B");
    EXPECT_EQ(LastSent(), BuildFrame(0xC0, c.display));
  }
  EXPECT_TRUE(box.shown.empty());
}

TEST_F(ControlTest, ShowLCDAnswers) {
  struct Case {
    Bytes reply;
    const char* result;
  };
  const Case cases[] = {
      {{0xBB, 0xFF, 0xC0, 0x84}, "1 BBFFC084"},
      {{0xBB, 0xFF, 0xC0, 0x85, 0x01}, "2 BBFFC08501"},
      {{0xBB, 0xFF, 0xC1, 0x84}, "2 BBFFC184"},
      {{0xBA, 0xFF, 0xC0, 0x84}, "2 BAFFC084"},
  };
  for (const Case& c : cases) {
    world.ArriveAt(world.Elapsed() + 10, c.reply);
    EXPECT_EQ(Text(control.Run(ReaderCommand::FunShowLCD, {u"x"})), c.result);
  }
}

TEST_F(ControlTest, ShowLCDWithoutAnswerReturnsTheTraceOfItsFrame) {
  world.ArriveAt(500, {0xBB, 0xFF});  // two bytes are no answer
  std::string trace = " AA FF C0 4F 4B";
  for (int i = 0; i < 30; ++i) trace += " 20";
  trace += " 91";  // AA^FF^C0^4F^4B; the thirty blanks cancel out
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunShowLCD, {u"OK"})), "0 " + trace);
  EXPECT_EQ(world.Elapsed(), 1000u);
  EXPECT_EQ(world.Waiting().size(), 2u);
}

TEST_F(ControlTest, ShowLCDTraceWritesSmallBytesWithALeadingZero) {
  const std::u16string result = control.Run(ReaderCommand::FunShowLCD, {u"	"});
  EXPECT_EQ(Text(result.substr(0, 17)), "0  AA FF C0 09 20");
}

TEST_F(ControlTest, ShowLCDWithExactlyThreeBytesFailsOnTheFourth) {
  world.ArriveAt(100, {0xBB, 0xFF, 0xC0});
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunShowLCD, {u"x"})), "False");
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(Text(box.shown[0]), rt::kSubscriptOutOfRange.description);
  EXPECT_TRUE(world.Waiting().empty());  // the three bytes were read
}

TEST_F(ControlTest, ShowLCDOnClosedPortShowsThePortsError) {
  world.SetPortOpen(false);
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunShowLCD, {u"x"})), "False");
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(Text(box.shown[0]), serial::kErrPortNotOpen.description);
}

// --- FunFindCard ---

TEST_F(ControlTest, FindCardReplies) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, Bytes>> arrivals;  // offsets from the command's start
    const char* result;
    uint32_t takes;
  };
  const Case cases[] = {
      {"card found", {{40, {0xBB, 0xFF, 0x70, 0xDE, 0xAD, 0xBE, 0xEF, 0x5A}}},
       "1 BBFF70DEADBEEF5A", 40},
      {"found, in two pieces", {{40, {0xBB, 0xFF, 0x70}}, {640, {0xDE, 0xAD, 0xBE, 0xEF, 0x5A}}},
       "1 BBFF70DEADBEEF5A", 640},
      {"no card: status A0", {{40, {0xBB, 0xFF, 0xA0, 0x1B}}}, "2 BBFFA01B", 40},
      {"reply cut to five bytes", {{40, {0xBB, 0xFF, 0x70, 0xDE, 0xAD}}}, "1 BBFF70DEAD", 1040},
      {"not BB FF: waits for eight in all",
       {{40, {0x00, 0xBB, 0xFF}}, {90, {0x70, 0xDE, 0xAD, 0xBE, 0xEF}}},
       "2 00BBFF70DEADBEEF", 90},
      {"other status", {{40, {0xBB, 0xFF, 0x99, 0x00}}}, "2 BBFF9900", 1040},
      {"no answer", {}, "0 ", 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeWorld w;
    w.OpenAsPolling();
    ReaderSession pc{{w, w, w, gbk, box, events}};
    for (const auto& [at, bytes] : c.arrivals) w.ArriveAt(at, bytes);
    EXPECT_EQ(Text(pc.Run(ReaderCommand::FunFindCard, {u"82"})), c.result);
    EXPECT_EQ(w.Sent().back(), (Bytes{0xAA, 0xFF, 0x70, 0x52, 0x77}));
    EXPECT_EQ(w.Elapsed(), c.takes);
  }
}

}  // namespace
}  // namespace plover
