// The server ends the connection while the control listens to its stream, in order
// (FIN) or by resetting it (RST) in the middle of sending: OnSvrClose fires exactly
// once, the audio device is closed with every block released, and a ConnectSvr from
// inside the handler connects again.
#include <algorithm>

#include "diagnostic_lines.h"
#include "harkline_bed.h"

namespace harkline_it {
namespace {

class HarklineServerLoss : public HarklineTest {};

size_t IndexOf(const std::vector<std::string>& seq, const std::string& what, size_t from = 0) {
  auto it = std::find(seq.begin() + static_cast<long>(std::min(from, seq.size())), seq.end(), what);
  return static_cast<size_t>(it - seq.begin());
}

TEST_P(HarklineServerLoss, OnSvrCloseFiresOnceClosesTheDeviceAndTheHandlerCanReconnect) {
  for (const char* how : {"close", "reset"}) {
    SCOPED_TRACE(how);
    TelephonySim sim;  // streams its tone from ListenTele on
    const std::string reconnect = ConnectCall("127.0.0.1", sim.port());
    HostScript script{std::string("create ") + kProgId, "on OnSvrClose " + reconnect,
                      reconnect, "wait OnConnectSvr 1 5000",
                      "call ListenTele 5", "pump 700", "signal streaming",
                      "wait OnSvrClose 1 5000", "wait OnConnectSvr 2 5000",
                      // Time for a second OnSvrClose, which must not come, and for the
                      // old device's blocks to come back.
                      "pump 800",
                      "call ListenTele 6", "pump 300", "call ListenStop 6", "pump 300", "release"};
    testbed::LiveHost host(arch(), script, dir_, Debugged());
    ASSERT_TRUE(ReachSignal(host, "streaming"));
    sim.Tell(std::string(how) + " 1");
    testbed::HostRun run = Finish(host);
    ASSERT_TRUE(sim.WaitFor("peer-closed", "2")) << sim.Text();
    sim.Finish();

    const testbed::HostLog& log = run.log;
    EXPECT_EQ(log.Count("event", "OnSvrClose"), 1u) << log.Text();
    auto codes = log.All("event", "OnConnectSvr");
    ASSERT_EQ(codes.size(), 2u) << log.Text();
    EXPECT_EQ(codes[0].field(1), "i2:0");
    EXPECT_EQ(codes[1].field(1), "i2:0");
    // The reconnect ran inside the handler: after its starting line, its call returned
    // before anything else happened.
    const std::vector<std::string> seq = log.Sequence();
    size_t next = IndexOf(seq, "event OnSvrClose") + 1;
    while (next < seq.size() && seq[next].rfind("debug", 0) == 0) ++next;
    ASSERT_LT(next, seq.size()) << log.Text();
    EXPECT_EQ(seq[next], "result ConnectSvr") << log.Text();

    // The server really sent audio, and really ended the first connection.
    ASSERT_EQ(sim.All(how).size(), 1u) << sim.Text();
    EXPECT_NE(sim.All(how)[0].rest, "1 sent=0") << sim.Text();
    // The new connection took the next command.
    std::vector<std::string> on_second;
    for (const auto& e : sim.All("cmd")) {
      if (e.rest.rfind("2 ", 0) == 0) on_second.push_back(e.rest.substr(2, 23));
    }
    EXPECT_EQ(on_second, (std::vector<std::string>{Hex("00060000"), Hex("10060000")})) << sim.Text();

    const std::vector<std::string> debug = DebugLines(log);
    // One loss line, whichever notification told of the loss first.
    const size_t closed_lines = CountLine(debug, lines::ServerClosed());
    const size_t failed_reads = CountLine(debug, lines::ReceiveFailed());
    EXPECT_EQ(closed_lines + failed_reads, 1u) << Printable(debug);
    // Both listening periods opened and closed the device, and every block queued on
    // either came back.
    EXPECT_EQ(CountLine(debug, lines::AudioOpened()), 2u) << Printable(debug);
    EXPECT_EQ(CountLine(debug, lines::AudioClosed()), 2u) << Printable(debug);
    const size_t played = LinesStartingWith(debug, lines::Gbk(u"[Audio]开始播放音频")).size();
    EXPECT_GT(played, 0u) << Printable(debug);
    EXPECT_EQ(CountLine(debug, lines::AudioReleased()), played) << Printable(debug);
    // The first device closed before the second listening period began.
    const auto loss_line = std::find_if(debug.begin(), debug.end(), [](const std::string& l) {
      return l == lines::ServerClosed() || l == lines::ReceiveFailed();
    });
    const auto first_close = std::find(debug.begin(), debug.end(), lines::AudioClosed());
    const auto second_listen = std::find(debug.begin(), debug.end(), lines::SentListenTele("00060000"));
    EXPECT_LT(loss_line, first_close) << Printable(debug);
    EXPECT_LT(first_close, second_listen) << Printable(debug);
  }
}

TEST_P(HarklineServerLoss, APageThatLeavesInsideAnEventLeavesNothingBehind) {
  // The container lets go of the control inside its handler: inside ConnectSvr (code 1),
  // inside the connect notification (code 0), and inside OnSvrClose with blocks queued.
  TelephonySim sim;
  HostScript connects{std::string("create ") + kProgId, "on OnConnectSvr release",
                      ConnectCall("", sim.port()), "pump 200", "canunload Harkline.ocx",
                      std::string("create ") + kProgId, ConnectCall("127.0.0.1", sim.port()),
                      "wait OnConnectSvr 1 5000", "pump 300", "canunload Harkline.ocx"};
  testbed::HostRun first = RunScript(connects, Debugged());
  EXPECT_EQ(first.log.Count("released"), 2u) << first.log.Text();
  for (const auto& r : first.log.All("canunload")) EXPECT_EQ(r.field(0), "0x00000000") << first.log.Text();

  HostScript loss{std::string("create ") + kProgId, "on OnSvrClose release",
                  ConnectCall("127.0.0.1", sim.port()), "wait OnConnectSvr 1 5000", "call ListenTele 5",
                  "pump 500", "signal streaming", "wait OnSvrClose 1 5000", "pump 1000",
                  "canunload Harkline.ocx"};
  testbed::LiveHost host(arch(), loss, dir_, Debugged());
  ASSERT_TRUE(ReachSignal(host, "streaming"));
  sim.Tell("reset");
  testbed::HostRun second = Finish(host);
  EXPECT_EQ(second.log.Count("event", "OnSvrClose"), 1u) << second.log.Text();
  EXPECT_EQ(second.log.Count("released"), 1u) << second.log.Text();
  EXPECT_EQ(second.log.All("canunload").at(0).field(0), "0x00000000") << second.log.Text();
  const std::vector<std::string> debug = DebugLines(second.log);
  const size_t played = LinesStartingWith(debug, lines::Gbk(u"[Audio]开始播放音频")).size();
  EXPECT_GT(played, 0u) << Printable(debug);
  EXPECT_EQ(CountLine(debug, lines::AudioReleased()), played) << Printable(debug);
}

INSTANTIATE_TEST_SUITE_P(Arch, HarklineServerLoss, ::testing::ValuesIn(testbed::kArchs), ArchParamName);

}  // namespace
}  // namespace harkline_it
