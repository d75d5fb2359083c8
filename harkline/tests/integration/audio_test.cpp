// Playback through Wine's wave mapper into the ALSA file sink: what comes out is the
// G.711 A-law decoding of exactly the bytes the simulator sent (its --save file),
// sample by sample; ListenStop and the control's end silence the device at once and
// release every queued block; without a sound device the control stays connected.
#include <algorithm>
#include <chrono>
#include <numeric>
#include <thread>

#include "audio_check.h"
#include "diagnostic_lines.h"
#include "harkline_bed.h"

namespace harkline_it {
namespace {

class HarklineAudio : public HarklineTest {
 protected:
  std::filesystem::path saved() const { return dir_ / "sent.al"; }

  // The lengths of the blocks the control queued, from their debugger lines.
  static std::vector<long> BlockLengths(const std::vector<std::string>& debug) {
    const std::string prefix = lines::Gbk(u"[Audio]开始播放音频，长度：");
    std::vector<long> lengths;
    for (const auto& l : LinesStartingWith(debug, prefix)) {
      lengths.push_back(std::stol(l.substr(prefix.size())));
    }
    return lengths;
  }

  static long Sum(const std::vector<long>& v) { return std::accumulate(v.begin(), v.end(), 0L); }

  // A listening control that is sent `bytes` of tone at once when it reaches the signal
  // "listening"; `after` follows in the script.
  testbed::HostRun ListenAndSend(TelephonySim& sim, int bytes, const HostScript& after) {
    HostScript script = ConnectedTo(sim.port());
    script.Add("call ListenTele 5").Add("signal listening").Add(WaitForGo("sent")).Add(after);
    testbed::LiveHost host(arch(), script, dir_, Debugged());
    EXPECT_TRUE(ReachSignal(host, "listening"));
    sim.Tell("partial " + std::to_string(bytes));
    EXPECT_TRUE(sim.WaitFor("partial")) << sim.Text();
    Go("sent");
    return Finish(host);
  }
};

TEST_P(HarklineAudio, TwoSecondsSentAtOncePlaySampleForSampleAsTheirALawDecoding) {
  TelephonySim sim(SilentServer({"--save", saved().string()}));
  testbed::HostRun run = ListenAndSend(sim, 16000, {"pump 2600", "call ListenStop 5", "pump 300", "release"});
  sim.Finish();

  const std::vector<uint8_t> sent = ReadBytes(saved());
  ASSERT_EQ(sent.size(), 16000u) << sim.Text();
  const std::vector<int16_t> played = ReadPcm(audio_file());
  // Blocks arrive faster than they play, so the device never runs dry: no silence
  // inside the stream. After it, the open device plays silence until ListenStop.
  const AudioMatch m = MatchPlayed(played, sent, /*allow_gaps=*/false);
  EXPECT_EQ(m.matched, sent.size()) << m.mismatch << " (" << played.size() << " samples played)";
  EXPECT_TRUE(m.rest_silent) << m.mismatch;

  const std::vector<std::string> debug = DebugLines(run.log);
  const std::vector<long> blocks = BlockLengths(debug);
  EXPECT_EQ(Sum(blocks), 16000) << Printable(debug);
  for (long n : blocks) EXPECT_TRUE(n >= 1 && n <= 1024) << n;
  EXPECT_EQ(CountLine(debug, lines::AudioReleased()), blocks.size()) << Printable(debug);
}

TEST_P(HarklineAudio, AStreamAtItsOwnRatePlaysEveryByteInOrder) {
  // The normal stream: 160-byte blocks at 8000 bytes a second for 1.5 s, then the
  // server falls silent and the rest plays out before ListenStop.
  TelephonySim sim({"--save", saved().string(), "--after-listen", "1500:pause 86400000"});
  HostScript script = ConnectedTo(sim.port());
  script.Add("call ListenTele 5").Add("pump 3000").Add("call ListenStop 5").Add("pump 300").Add("release");
  testbed::HostRun run = RunScript(script, Debugged());
  sim.Finish();

  const std::vector<uint8_t> sent = ReadBytes(saved());
  ASSERT_GE(sent.size(), 8000u) << sim.Text();
  // The test bed's file sink is not paced like a sound card: it takes samples faster
  // than they would play, so the device drains each block before the next arrives and
  // plays silence for the periods it finds empty (the control has no pre-roll, by
  // design). Silence may therefore come between blocks; the sound itself must be
  // complete, in order and unchanged.
  const AudioMatch m = MatchPlayed(ReadPcm(audio_file()), sent, /*allow_gaps=*/true);
  EXPECT_EQ(m.matched, sent.size()) << m.mismatch;
  EXPECT_TRUE(m.rest_silent) << m.mismatch;
  const std::vector<std::string> debug = DebugLines(run.log);
  EXPECT_EQ(Sum(BlockLengths(debug)), static_cast<long>(sent.size())) << Printable(debug);
  EXPECT_EQ(CountLine(debug, lines::AudioReleased()), BlockLengths(debug).size());
}

// 16 s of sound sent at once: the control queues it within milliseconds, and however
// fast the test bed's sink drains the device, most of it is still queued 0.4 s later.
constexpr int kLongBurst = 131072;

TEST_P(HarklineAudio, ListenStopWithBlocksQueuedSilencesAtOnceAndReleasesEveryBlock) {
  TelephonySim sim(SilentServer({"--save", saved().string()}));
  testbed::HostRun run = ListenAndSend(sim, kLongBurst, {"pump 400", "call ListenStop 5", "pump 500", "release"});
  sim.Finish();

  const std::vector<std::string> debug = DebugLines(run.log);
  const std::vector<long> blocks = BlockLengths(debug);
  EXPECT_EQ(Sum(blocks), kLongBurst) << Printable(debug);
  EXPECT_EQ(CountLine(debug, lines::AudioReleased()), blocks.size()) << Printable(debug);
  EXPECT_EQ(CountLine(debug, lines::AudioClosed()), 1u) << Printable(debug);
  // Most blocks had not played yet: they came back after the stop, each with its line,
  // before the device reported that it was closed.
  const auto stop = std::find(debug.begin(), debug.end(), lines::SentListenStop("10050000"));
  ASSERT_NE(stop, debug.end()) << Printable(debug);
  const auto closed = std::find(stop, debug.end(), lines::AudioClosed());
  EXPECT_GE(static_cast<size_t>(std::count(stop, closed, lines::AudioReleased())), blocks.size() / 2)
      << Printable(debug);

  // What played is the start of the stream, cut off at the stop, then silence.
  const AudioMatch m = MatchPlayed(ReadPcm(audio_file()), ReadBytes(saved()), /*allow_gaps=*/false);
  EXPECT_TRUE(m.rest_silent) << m.mismatch;
  EXPECT_GT(m.matched, 0u);
  EXPECT_LT(m.matched, static_cast<size_t>(kLongBurst) / 2) << "the device went on playing after ListenStop";
}

TEST_P(HarklineAudio, DestroyingTheControlWithBlocksQueuedLeavesNothingBehind) {
  TelephonySim sim(SilentServer({"--save", saved().string()}));
  HostScript script = ConnectedTo(sim.port());
  script.Add("call ListenTele 5").Add("signal listening").Add(WaitForGo("sent")).Add("pump 400")
      // The control goes while its device holds most of the sound; whatever the device
      // still posts afterwards must find nothing to touch.
      .Add("release").Add("pump 1500").Add("canunload Harkline.ocx").Add("signal gone")
      .Add(WaitForGo("measured"))
      // A new control plays as usual.
      .Add(ConnectedTo(sim.port())).Add("call ListenTele 6").Add("pump 300").Add("call ListenStop 6")
      .Add("release");
  testbed::LiveHost host(arch(), script, dir_, Debugged());
  ASSERT_TRUE(ReachSignal(host, "listening"));
  sim.Tell("partial " + std::to_string(kLongBurst));
  ASSERT_TRUE(sim.WaitFor("partial")) << sim.Text();
  Go("sent");
  ASSERT_TRUE(ReachSignal(host, "gone"));
  const std::vector<int16_t> played = ReadPcm(audio_file());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const size_t later = ReadPcm(audio_file()).size();
  Go("measured");
  testbed::HostRun run = Finish(host);
  sim.Finish();

  EXPECT_EQ(run.log.All("canunload").at(0).field(0), "0x00000000") << run.log.Text();
  EXPECT_EQ(run.log.Count("created"), 2u) << run.log.Text();
  EXPECT_EQ(run.log.Count("event", "OnConnectSvr"), 2u) << run.log.Text();
  // The device stopped with the control and stayed stopped.
  EXPECT_EQ(later, played.size()) << "the device played on after the control was gone";
  const AudioMatch m = MatchPlayed(played, ReadBytes(saved()), /*allow_gaps=*/false);
  EXPECT_TRUE(m.rest_silent) << m.mismatch;
  EXPECT_LT(m.matched, static_cast<size_t>(kLongBurst) / 2) << "the device went on playing after the release";

  // Every block of the first control was released while the control went.
  const std::vector<std::string> debug = DebugLines(run.log);
  const std::vector<long> blocks = BlockLengths(debug);
  EXPECT_EQ(Sum(blocks), kLongBurst) << Printable(debug);
  EXPECT_EQ(CountLine(debug, lines::AudioReleased()), blocks.size()) << Printable(debug);
  EXPECT_EQ(CountLine(debug, lines::AudioOpened()), 2u) << Printable(debug);
}

TEST_P(HarklineAudio, WithoutASoundDeviceTheControlStaysConnectedAndTriesAgainOnTheNextListenTele) {
  // A HOME without the test bed's ALSA configuration: ALSA has no device at all.
  const std::filesystem::path no_audio = dir_ / "no-audio-home";
  std::filesystem::create_directories(no_audio);
  TelephonySim sim(SilentServer());
  HostScript script = ConnectedTo(sim.port());
  script.Add("call ListenTele 5").Add("signal listening").Add(WaitForGo("sent")).Add("pump 500")
      .Add("call ListenTele 6").Add("call ListenStop 6").Add("pump 300").Add("release");
  testbed::HostOptions options = Debugged();
  options.vars.push_back({"HOME", no_audio.string()});
  testbed::LiveHost host(arch(), script, dir_, options);
  ASSERT_TRUE(ReachSignal(host, "listening"));
  sim.Tell("partial 2048");  // read and dropped: no device is open
  ASSERT_TRUE(sim.WaitFor("partial")) << sim.Text();
  Go("sent");
  testbed::HostRun run = Finish(host);
  ASSERT_TRUE(sim.WaitFor("peer-closed")) << sim.Text();
  sim.Finish();

  EXPECT_EQ(run.log.Count("event", "OnSvrClose"), 0u) << run.log.Text();
  EXPECT_EQ(sim.Commands(), (std::vector<std::string>{Hex("00050000"), Hex("00060000"), Hex("10060000")}))
      << sim.Text();
  const std::vector<std::string> audio = LinesStartingWith(DebugLines(run.log), lines::kAudioArea);
  ASSERT_EQ(audio.size(), 2u) << Printable(DebugLines(run.log));
  const std::string prefix = lines::AudioOpenFailedPrefix();
  for (const auto& line : audio) {
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << Printable({line});
    const std::string code = line.substr(prefix.size());
    // The device's error code, and no line break after it.
    EXPECT_FALSE(code.empty()) << Printable({line});
    EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos) << Printable({line});
    EXPECT_NE(code, "0") << Printable({line});
  }
}

INSTANTIATE_TEST_SUITE_P(Arch, HarklineAudio, ::testing::ValuesIn(testbed::kArchs), ArchParamName);

}  // namespace
}  // namespace harkline_it
