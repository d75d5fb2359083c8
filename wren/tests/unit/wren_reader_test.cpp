#include "wren/core/wren_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "text/runtime_error.h"
#include "serial/comm_errors.h"

namespace {

// A port that records what the reader sets and hands out scripted reads.
class FakePort : public serial::CommPort {
 public:
  void SetCommPort(int16_t n) override {
    if (open_) rt::Raise(serial::kErrPortOpen);
    number_ = n;
  }
  int16_t CommPortNumber() const override { return number_; }
  void SetSettings(const std::string& s) override { settings_ = s; }
  void SetInputLen(int16_t n) override { inputLen_ = n; }
  void SetInputMode(int16_t m) override { inputMode_ = m; }
  void SetRThreshold(int16_t t) override { threshold_ = t; }
  bool PortOpen() const override { return open_; }
  void SetPortOpen(bool open) override {
    if (open && (number_ < 1 || number_ > 255)) rt::Raise(serial::kErrPortInvalid);
    if (open && number_ == missingPort_) rt::Raise(serial::kErrPortInvalid);
    if (!open && failClose_) rt::Raise(serial::kErrNoOpen);
    open_ = open;
    ++openChanges_;
  }
  void Output(const serial::Bytes&) override { rt::Raise(serial::kErrPortNotOpen); }
  int InBufferCount() override { return reads_.empty() ? 0 : int(reads_.front().size()); }
  serial::Bytes Input() override {
    if (reads_.empty()) return {};
    auto bytes = reads_.front();
    reads_.pop_front();
    return bytes;
  }
  int16_t CommEvent() const override { return event_; }

  // Delivers one notification with `event` whose read yields `bytes`.
  void Deliver(serial::Bytes bytes, int16_t event = serial::kEvReceive) {
    reads_.push_back(std::move(bytes));
    event_ = event;
    NotifyComm();
    event_ = serial::kEvNone;
  }

  int16_t number_ = 1, inputLen_ = -1, inputMode_ = -1, threshold_ = -1, event_ = 0;
  int16_t missingPort_ = 9;
  std::string settings_;
  bool open_ = false, failClose_ = false;
  int openChanges_ = 0;
  std::deque<serial::Bytes> reads_;
};

serial::Bytes Frame(std::vector<uint8_t> id, bool broken = false) {
  serial::Bytes frame(2 + id.size());
  frame[0] = 0x02;
  frame[1] = 0x0A;
  std::copy(id.begin(), id.end(), frame.begin() + 2);
  uint8_t sum = 0;
  for (uint8_t b : frame) sum ^= b;
  frame.push_back(broken ? uint8_t(sum ^ 0xFF) : sum);
  return frame;
}

class WrenReaderTest : public ::testing::Test {
 protected:
  FakePort port_;
  std::vector<std::pair<std::string, std::string>> seenInEvent_;
  wren::WrenReader reader_{port_, [this] {
                             seenInEvent_.emplace_back(reader_.GetCardNo(), reader_.GetCardNum());
                           }};

  WrenReaderTest() { port_.SetOnComm([this] { reader_.OnComm(); }); }
};

TEST_F(WrenReaderTest, StartsWithNoCard) {
  EXPECT_EQ(reader_.GetCardNo(), "");
  EXPECT_EQ(reader_.GetCardNum(), "0000000000");
}

TEST_F(WrenReaderTest, OpenAppliesTheReaderSettings) {
  ASSERT_TRUE(reader_.OpenPort(3));
  EXPECT_TRUE(port_.open_);
  EXPECT_EQ(port_.number_, 3);
  EXPECT_EQ(port_.settings_, "9600,N,8,1");
  EXPECT_EQ(port_.inputLen_, 0);
  EXPECT_EQ(port_.inputMode_, serial::kInputModeBinary);
  EXPECT_EQ(port_.threshold_, 8);
}

TEST_F(WrenReaderTest, OpenTwiceClosesFirstAndSucceeds) {
  ASSERT_TRUE(reader_.OpenPort(3));
  ASSERT_TRUE(reader_.OpenPort(4));
  EXPECT_EQ(port_.number_, 4);
  EXPECT_EQ(port_.openChanges_, 3) << "open, close, open";
}

TEST_F(WrenReaderTest, OpenFailuresGiveFalse) {
  for (int16_t bad : {int16_t(-1), int16_t(0), int16_t(256), int16_t(32767), int16_t(9)}) {
    EXPECT_FALSE(reader_.OpenPort(bad)) << bad;
    EXPECT_FALSE(port_.open_) << bad;
  }
}

TEST_F(WrenReaderTest, CloseIsTrueEvenWhenClosedAndFalseWhenItFails) {
  EXPECT_TRUE(reader_.ClosePort());
  port_.failClose_ = true;
  EXPECT_FALSE(reader_.ClosePort());
}

TEST_F(WrenReaderTest, ValidFrameRaisesTheEventWithBothNotationsReady) {
  port_.Deliver(Frame({0x12, 0x34, 0x56, 0x78, 0x9A}));
  ASSERT_EQ(seenInEvent_.size(), 1u);
  EXPECT_EQ(seenInEvent_[0].first, "123456789A");
  EXPECT_EQ(seenInEvent_[0].second, "0878082202");
}

TEST_F(WrenReaderTest, BrokenFrameClearsTheTextAndKeepsTheNumber) {
  port_.Deliver(Frame({0x12, 0x34, 0x56, 0x78, 0x9A}));
  port_.Deliver(Frame({0x01, 0x00, 0x00, 0x01, 0x00}, /*broken=*/true));
  EXPECT_EQ(seenInEvent_.size(), 1u);
  EXPECT_EQ(reader_.GetCardNo(), "");
  EXPECT_EQ(reader_.GetCardNum(), "0878082202");
}

TEST_F(WrenReaderTest, OtherNotificationsChangeNothing) {
  port_.Deliver(Frame({0x12, 0x34, 0x56, 0x78, 0x9A}));
  port_.Deliver(Frame({0x01, 0x00, 0x00, 0x01, 0x00}), serial::kEvSend);
  EXPECT_EQ(seenInEvent_.size(), 1u);
  EXPECT_EQ(reader_.GetCardNo(), "123456789A");
  EXPECT_EQ(port_.reads_.size(), 1u) << "a non-receive notification reads nothing";
}

TEST_F(WrenReaderTest, ShortReadIsKeptUntilTheFrameIsWhole) {
  const auto frame = Frame({0x12, 0x34, 0x56, 0x78, 0x9A});
  port_.Deliver(serial::Bytes(frame.begin(), frame.begin() + 5));
  EXPECT_TRUE(seenInEvent_.empty());
  port_.Deliver(serial::Bytes(frame.begin() + 5, frame.end()));
  ASSERT_EQ(seenInEvent_.size(), 1u);
  EXPECT_EQ(seenInEvent_[0].first, "123456789A");
}

TEST_F(WrenReaderTest, EmptyReadChangesNothing) {
  port_.Deliver(Frame({0x12, 0x34, 0x56, 0x78, 0x9A}));
  port_.Deliver({});
  EXPECT_EQ(reader_.GetCardNo(), "123456789A");
}

TEST_F(WrenReaderTest, CardSurvivesClosingAndReopening) {
  ASSERT_TRUE(reader_.OpenPort(3));
  port_.Deliver(Frame({0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  ASSERT_TRUE(reader_.ClosePort());
  ASSERT_TRUE(reader_.OpenPort(3));
  EXPECT_EQ(reader_.GetCardNo(), "FFFFFFFFFF");
  EXPECT_EQ(reader_.GetCardNum(), "4294967295");
}

TEST_F(WrenReaderTest, ReentrantHandlerMayCloseThePort) {
  wren::WrenReader* self = &reader_;
  FakePort other;
  bool closed = false;
  wren::WrenReader closing(other, [&] { closed = self->ClosePort(); });
  other.SetOnComm([&] { closing.OnComm(); });
  other.Deliver(Frame({0x12, 0x34, 0x56, 0x78, 0x9A}));
  EXPECT_TRUE(closed);
}

}  // namespace
