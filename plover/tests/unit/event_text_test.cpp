#include <gtest/gtest.h>

#include "control_fixture.h"
#include "delay_time.h"
#include "hex_text.h"
#include "serial/comm_port.h"

namespace plover {
namespace {

using test::ControlTest;
using test::FakeWorld;

class EventModeTest : public ControlTest {
 protected:
  EventModeTest() {
    world.SetPortOpen(false);
    world.OpenAsEvent();
  }
};

Bytes Frame(size_t n, uint8_t first = 0x10) {
  Bytes b;
  for (size_t i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(first + i));
  return b;
}

TEST_F(EventModeTest, EventTextIsEmptyUntilTheFirstNotification) {
  EXPECT_EQ(control.FunGetEveData(), u"");
  world.ArriveAt(0, Frame(7));  // below the threshold: nothing happens
  DelayTime(world, world, 100);
  EXPECT_EQ(events.raised, 0);
  EXPECT_EQ(control.FunGetEveData(), u"");
}

TEST_F(EventModeTest, NotificationReplacesTheTextAndRaisesOnce) {
  std::vector<std::u16string> seenByHandler;
  events.onCardEvent = [&] { seenByHandler.push_back(control.FunGetEveData()); };

  world.ArriveAt(10, Frame(12));
  DelayTime(world, world, 50);
  EXPECT_EQ(events.raised, 1);
  EXPECT_EQ(Text(control.FunGetEveData()), "101112131415161718191A1B");
  EXPECT_EQ(control.FunGetEveData(), control.FunGetEveData());  // reading does not clear
  EXPECT_TRUE(world.Waiting().empty());

  world.ArriveAt(60, Frame(8, 0xA0));
  DelayTime(world, world, 50);
  EXPECT_EQ(events.raised, 2);
  EXPECT_EQ(Text(control.FunGetEveData()), "A0A1A2A3A4A5A6A7");  // replaced, not appended
  EXPECT_EQ(seenByHandler, (std::vector<std::u16string>{u"101112131415161718191A1B",
                                                        u"A0A1A2A3A4A5A6A7"}));
}

TEST_F(EventModeTest, OtherNotificationsChangeNothing) {
  world.ArriveAt(0, Frame(8));
  DelayTime(world, world, 10);
  const std::u16string before = control.FunGetEveData();
  for (int16_t code : std::initializer_list<int16_t>{serial::kEvNone, serial::kEvSend, 3, 1001, 1009})
    world.PostNotification(code);
  DelayTime(world, world, 10);
  EXPECT_EQ(events.raised, 1);
  EXPECT_EQ(control.FunGetEveData(), before);
}

TEST_F(EventModeTest, ReceiveHandlerTakesAReplyOfEightBytesFromARunningCommand) {
  world.ArriveAt(30, {0xBB, 0xFF, 0x70, 0xDE, 0xAD, 0xBE, 0xEF, 0x5A});
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunFindCard, {u"82"})), "0 ");
  EXPECT_EQ(events.raised, 1);
  EXPECT_EQ(Text(control.FunGetEveData()), "BBFF70DEADBEEF5A");
}

TEST_F(EventModeTest, ShortRepliesAreLeftToTheCommand) {
  world.ArriveAt(30, {0xBB, 0xFF, 0xB0, 0x0B});
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunBeepLED, {u"1", u"1", u"1", u"1"})), "1  BBFFB00B");
  EXPECT_EQ(events.raised, 0);
}

TEST_F(EventModeTest, PageHandlerMayRunACommandInsideTheEvent) {
  events.onCardEvent = [&] { control.Run(ReaderCommand::FunCloseCard, {}); };
  world.ArriveAt(0, Frame(8));
  DelayTime(world, world, 10);
  ASSERT_EQ(world.Sent().size(), 1u);
  EXPECT_EQ(world.Sent()[0], (Bytes{0xAA, 0xFF, 0x40, 0x15}));
}

TEST_F(EventModeTest, ANotificationThatCannotReadLeavesTheTextEmptyAndRaisesNothing) {
  world.ArriveAt(0, Frame(8));
  DelayTime(world, world, 10);
  ASSERT_EQ(events.raised, 1);
  world.SetPortOpen(false);
  world.PostNotification(serial::kEvReceive);
  EXPECT_NO_THROW(world.DispatchPending());
  EXPECT_EQ(events.raised, 1);
  EXPECT_EQ(control.FunGetEveData(), u"");
}

TEST_F(ControlTest, PollingModeNeverRaisesAndTheNextCommandReadsTheFrame) {
  world.ArriveAt(0, Frame(8, 0x01));  // unasked
  DelayTime(world, world, 100);
  EXPECT_EQ(events.raised, 0);
  world.ArriveAt(world.Elapsed() + 20, {0xBB, 0xFF, 0xB0, 0x0B});
  EXPECT_EQ(Text(control.Run(ReaderCommand::FunBeepLED, {u"1", u"1", u"1", u"1"})), "3  0102030405060708");
  EXPECT_EQ(control.FunGetEveData(), u"");
}

}  // namespace
}  // namespace plover
