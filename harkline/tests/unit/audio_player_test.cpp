// The audio player: the device's life, one block per read, and the life of each block
// from its copy to its release.
#include "harkline/core/audio_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace harkline {
namespace {

using test::Gbk;
using test::GbkLines;
using test::Harness;
using Strings = std::vector<std::string>;

const std::u16string kReleased = u"[Audio]释放音频数据\n";

std::string Playing(int length) { return Gbk(u"[Audio]开始播放音频，长度：") + std::to_string(length) + "\n"; }

std::string H(WaveHandle device) { return std::to_string(device); }

// One read from the socket of `bytes`.
void Receive(Harness& h, const std::vector<uint8_t>& bytes) {
  h.socket.QueueData(bytes);
  h.control->OnReceive(0);
}

TEST(OpenWaveOut, OpensTheMapperForALawMono8k) {
  Harness h;
  h.Connect();
  h.control->ListenTele(1);
  ASSERT_TRUE(h.wave.last_format.has_value());
  const WaveFormat& f = *h.wave.last_format;
  EXPECT_EQ(f.formatTag, 6);
  EXPECT_EQ(f.channels, 1);
  EXPECT_EQ(f.samplesPerSecond, 8000u);
  EXPECT_EQ(f.averageBytesPerSecond, 8000u);
  EXPECT_EQ(f.blockAlign, 1);
  EXPECT_EQ(f.bitsPerSample, 8);
  EXPECT_EQ(f.extraSize, 0);

  const WaveHandle device = h.control->waveOut();
  h.control->OnWaveOpen(device);
  h.control->ListenStop(1);
  h.control->OnWaveClose(device);
  EXPECT_EQ(h.debug.lines, (Strings{Gbk(u"[Cmd]发送开始监听命令：00010000\n"), Gbk(u"[Audio]音频设备已打开\n"),
                                    Gbk(u"[Cmd]发送停止监听命令：10010000\n"), Gbk(u"[Audio]音频设备已关闭\n")}));
}

TEST(OpenWaveOut, AFailedOpenIsRetriedByTheNextListenTele) {
  Harness h;
  h.Connect();
  h.wave.next_open_error = 4;
  h.control->ListenTele(1);
  EXPECT_EQ(h.control->waveOut(), kNoWaveOut);  // not the rubbish the device left behind
  EXPECT_TRUE(h.control->connected());
  EXPECT_EQ(h.debug.lines.back(), Gbk(u"[Audio]打开音频设备失败：4"));  // no line break
  EXPECT_TRUE(h.events.fired.empty());

  Receive(h, {1, 2, 3});  // dropped: no device
  EXPECT_EQ(h.wave.calls, Strings{"open failed 4"});

  h.ClearRecords();
  h.control->ListenTele(1);
  EXPECT_EQ(h.socket.sent.size(), 1u);  // the command goes out again
  EXPECT_NE(h.control->waveOut(), kNoWaveOut);
}

TEST(PlayBlock, EachReadBecomesOneBlockOfItsLength) {
  for (std::size_t length : {std::size_t{1}, std::size_t{1024}}) {
    SCOPED_TRACE(length);
    Harness h;
    const WaveHandle device = h.Listen();
    Receive(h, std::vector<uint8_t>(length, 0x55));
    EXPECT_EQ(h.debug.lines, Strings{Playing(static_cast<int>(length))});
    ASSERT_EQ(h.wave.queued[device].size(), 1u);
    EXPECT_EQ(h.wave.queued[device].front().bytes_at_write.size(), length);
    EXPECT_EQ(h.wave.calls, (Strings{"prepare " + H(device) + " #1", "write " + H(device) + " #1"}));
  }
}

TEST(PlayBlock, EachBlockKeepsItsOwnCopyOfTheBytes) {
  Harness h;
  const WaveHandle device = h.Listen();
  // Consecutive reads reuse the control's read buffer while earlier blocks still play.
  Receive(h, std::vector<uint8_t>(800, 0x11));
  Receive(h, std::vector<uint8_t>(300, 0x22));
  Receive(h, std::vector<uint8_t>(1024, 0x33));
  ASSERT_EQ(h.wave.queued[device].size(), 3u);
  EXPECT_EQ(h.wave.queued[device][0].block->bytes, std::vector<uint8_t>(800, 0x11));
  h.wave.Play(device, 3);
  EXPECT_TRUE(h.wave.faults.empty()) << h.wave.faults.front();
  h.DeliverDone();
  EXPECT_EQ(h.control->audio().blocksHeld(), 0u);
  EXPECT_EQ(h.debug.lines,
            (Strings{Playing(800), Playing(300), Playing(1024), Gbk(kReleased), Gbk(kReleased), Gbk(kReleased)}));
  EXPECT_TRUE(h.wave.headers.empty());
}

TEST(PlayBlock, DoneUnpreparesWithTheNotifiedDeviceAndReleases) {
  Harness h;
  const WaveHandle device = h.Listen();
  Receive(h, {1, 2, 3, 4});
  h.wave.calls.clear();
  h.wave.Play(device, 1);
  h.DeliverDone();
  EXPECT_EQ(h.wave.calls, Strings{"unprepare " + H(device) + " #1"});
  EXPECT_EQ(h.debug.lines.back(), Gbk(kReleased));
  EXPECT_TRUE(h.wave.headers.empty());

  // A second notification for the same block, or one for no block of ours, is ignored.
  h.ClearRecords();
  h.control->OnWaveDone(device, 1);
  h.control->OnWaveDone(device, 999);
  EXPECT_TRUE(h.wave.calls.empty());
  EXPECT_TRUE(h.debug.lines.empty());
}

TEST(PlayBlock, APrepareOrWriteFailureReleasesAtOnceAndLaterBlocksPlay) {
  struct Case {
    const char* name;
    int prepare_error;
    int write_error;
    Strings calls;  // with D for the device
    std::u16string line;
  };
  const Case cases[] = {
      {"prepare", 11, 0, {"prepare D #1"}, u"[Audio]准备音频出错：11\n"},
      {"write", 0, 5, {"prepare D #1", "write D #1", "unprepare D #1"}, u"[Audio]播放音频出错：5\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    const WaveHandle device = h.Listen();
    h.wave.next_prepare_error = c.prepare_error;
    h.wave.next_write_error = c.write_error;
    Receive(h, {9, 9, 9});
    Strings expected_calls;
    for (std::string call : c.calls) expected_calls.push_back(call.replace(call.find('D'), 1, H(device)));
    EXPECT_EQ(h.wave.calls, expected_calls);
    EXPECT_EQ(h.debug.lines, (Strings{Playing(3), Gbk(c.line)}));
    EXPECT_EQ(h.control->audio().blocksHeld(), 0u);
    EXPECT_TRUE(h.wave.headers.empty());
    EXPECT_NE(h.control->waveOut(), kNoWaveOut);  // the device stays open
    EXPECT_TRUE(h.control->connected());

    Receive(h, {7, 7});
    EXPECT_EQ(h.wave.queued[device].size(), 1u);
  }
}

TEST(CloseWaveOut, StopsAndHandsEveryQueuedBlockBackBeforeClosing) {
  Harness h;
  const WaveHandle device = h.Listen();
  for (int i = 0; i < 3; ++i) Receive(h, std::vector<uint8_t>(160, 0xD5));
  h.ClearRecords();

  h.control->ListenStop(7);
  const std::string d = H(device);
  EXPECT_EQ(h.wave.calls, (Strings{"pause " + d, "reset " + d, "unprepare " + d + " #1", "unprepare " + d + " #2",
                                   "unprepare " + d + " #3", "close " + d}));
  EXPECT_EQ(h.control->waveOut(), kNoWaveOut);
  // The device was not closed with headers still prepared on it.
  EXPECT_TRUE(h.wave.faults.empty()) << h.wave.faults.front();

  // The handed-back blocks are released through their done notifications, then the
  // device reports that it closed.
  h.DeliverDone();
  h.control->OnWaveClose(device);
  EXPECT_EQ(h.control->audio().blocksHeld(), 0u);
  EXPECT_TRUE(h.wave.headers.empty());
  EXPECT_EQ(h.debug.lines, GbkLines({u"[Cmd]发送停止监听命令：10070000\n", kReleased, kReleased, kReleased,
                                        u"[Audio]音频设备已关闭\n"}));
}

TEST(CloseWaveOut, ALateDoneGoesToTheOldDeviceAndLeavesTheNewOneAlone) {
  Harness h;
  const WaveHandle old_device = h.Listen();
  Receive(h, {1, 1});
  Receive(h, {2, 2});
  h.control->ListenStop(1);
  h.control->ListenTele(1);  // the done notifications of the old device are still queued
  const WaveHandle new_device = h.control->waveOut();
  ASSERT_NE(new_device, kNoWaveOut);
  ASSERT_NE(new_device, old_device);
  Receive(h, {3, 3});
  h.ClearRecords();

  h.DeliverDone();
  EXPECT_EQ(h.wave.calls, (Strings{"unprepare " + H(old_device) + " #1", "unprepare " + H(old_device) + " #2"}));
  EXPECT_EQ(h.debug.lines, (Strings{Gbk(kReleased), Gbk(kReleased)}));
  EXPECT_EQ(h.control->waveOut(), new_device);
  EXPECT_EQ(h.wave.open_devices.count(new_device), 1u);
  ASSERT_EQ(h.wave.queued[new_device].size(), 1u);  // its block still plays
  EXPECT_EQ(h.control->audio().blocksHeld(), 1u);
  EXPECT_TRUE(h.wave.faults.empty()) << h.wave.faults.front();
}

TEST(Teardown, LeavesTheDeviceHoldingNoBlock) {
  Harness h;
  const WaveHandle device = h.Listen();
  for (int i = 0; i < 4; ++i) Receive(h, std::vector<uint8_t>(1024, static_cast<uint8_t>(i)));
  h.wave.Play(device, 1);  // one block played, its done notification never handled
  h.ClearRecords();

  h.control.reset();
  const std::string d = H(device);
  EXPECT_EQ(h.wave.calls.front(), "pause " + d);
  EXPECT_EQ(h.wave.calls.back(), "close " + d);
  EXPECT_TRUE(h.wave.open_devices.empty());
  EXPECT_TRUE(h.wave.queued[device].empty());
  EXPECT_TRUE(h.wave.headers.empty());  // every block was released
  EXPECT_TRUE(h.wave.faults.empty()) << h.wave.faults.front();
  EXPECT_EQ(h.debug.lines, (Strings(4, Gbk(kReleased))));
  EXPECT_TRUE(h.events.fired.empty());
}

TEST(Teardown, ReleasesBlocksOfAnEarlierDeviceToo) {
  Harness h;
  h.Listen();
  Receive(h, {1});
  h.control->ListenStop(1);  // the block waits for a done notification that never comes
  h.control.reset();
  EXPECT_TRUE(h.wave.headers.empty());
  EXPECT_TRUE(h.wave.faults.empty()) << h.wave.faults.front();
}

TEST(PlayBlock, DropsBytesWithoutAnOpenDevice) {
  test::FakeWaveOut wave;
  test::FakeDebugSink debug;
  Diagnostics diagnostics(debug, test::GbkCodePage());
  AudioPlayer player(wave, diagnostics);
  const uint8_t bytes[] = {1, 2, 3};
  player.PlayBlock(bytes, 3);
  player.OpenWaveOut();
  player.PlayBlock(nullptr, 3);
  player.PlayBlock(bytes, 0);
  player.PlayBlock(bytes, -1);
  EXPECT_EQ(wave.calls, Strings{"open 256"});
  EXPECT_TRUE(debug.lines.empty());
  EXPECT_EQ(player.blocksHeld(), 0u);
}

}  // namespace
}  // namespace harkline
