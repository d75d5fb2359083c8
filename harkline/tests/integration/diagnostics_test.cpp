// The debugger output of a whole session, as the container host's debugger sees it: the
// exact GBK bytes of every line, in order, the two lines without a line break kept
// without one, and the same bytes whatever the system's own code page is.
#include "diagnostic_lines.h"
#include "harkline_bed.h"

namespace harkline_it {
namespace {

class HarklineDiagnostics : public HarklineTest {};

TEST_P(HarklineDiagnostics, ASessionWritesEveryLineInOrderInCodePage936UnderAnyLocale) {
  // 服务器 ("server") as a host name: it does not resolve, and its line shows its GBK
  // bytes even where the system's code page is 1252.
  const std::string chinese_name = lines::Gbk(u"服务器");
  for (const char* locale : {"en_US.UTF-8", "zh_CN.UTF-8"}) {
    SCOPED_TRACE(locale);
    RefusingPort closed;
    TelephonySim sim(SilentServer());
    const std::string server = std::to_string(sim.port());
    HostScript script{
        std::string("create ") + kProgId,
        ConnectCall("", sim.port()),
        ConnectCall("127.0.0.1", -1),
        ConnectCall("127.0.0.1", closed.port()), "wait OnConnectSvr 3 5000",
        "call ConnectSvr \"\\u670D\\u52A1\\u5668\" " + server, "pump 300",
        ConnectCall("127.0.0.1", sim.port()), "wait OnConnectSvr 4 5000",
        "call ListenTele 5", "pump 300", "signal listening", WaitForGo("sent"),
        // One block of 1024 bytes arrives, plays for 128 ms and is released.
        "pump 800",
        "call ListenStop 5", "pump 300",
        "call StopTele 7", "call InsertVoc 12 345", "call DisconnectSvr",
        ConnectCall("127.0.0.1", sim.port()), "wait OnConnectSvr 5 5000",
        "signal connected-again", "wait OnSvrClose 1 5000", "release"};
    testbed::HostOptions options = Debugged();
    options.vars.push_back({"LANG", locale});
    testbed::LiveHost host(arch(), script, dir_, options);
    ASSERT_TRUE(ReachSignal(host, "listening"));
    sim.Tell("partial 1024");
    Go("sent");
    ASSERT_TRUE(ReachSignal(host, "connected-again"));
    sim.Tell("close");
    testbed::HostRun run = Finish(host);
    std::filesystem::remove(dir_ / "sent");  // the next locale's run waits for it again

    const std::vector<std::string> expected{
        lines::EmptyAddress(),
        lines::InvalidPort(),
        lines::Connecting("127.0.0.1", closed.port()),
        lines::ConnectFailed(kConnectionRefused),
        lines::Connecting(chinese_name, sim.port()),
        lines::Connecting("127.0.0.1", sim.port()),
        lines::Connected(),
        lines::SentListenTele("00050000"),
        lines::AudioOpened(),
        lines::AudioPlaying(1024),
        lines::AudioReleased(),
        lines::SentListenStop("10050000"),
        lines::AudioClosed(),
        lines::SentStopTele("20070000"),
        lines::SentInsertVoc("30120345"),
        lines::Disconnected(),
        lines::Connecting("127.0.0.1", sim.port()),
        lines::Connected(),
    };
    std::vector<std::string> seen = DebugLines(run.log);
    // The server's close ends the list. Whether the socket layer tells of it as a close
    // or as a read of nothing first is its own affair; either way there is one line.
    ASSERT_FALSE(seen.empty());
    const std::string lost = seen.back();
    seen.pop_back();
    EXPECT_TRUE(lost == lines::ServerClosed() || lost == lines::ReceiveFailed()) << Printable({lost});
    EXPECT_EQ(seen, expected) << "seen:\n" << Printable(seen) << "expected:\n" << Printable(expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Arch, HarklineDiagnostics, ::testing::ValuesIn(testbed::kArchs), ArchParamName);

}  // namespace
}  // namespace harkline_it
