// ConnectSvr and DisconnectSvr against the simulator on loopback: the outcome codes of
// OnConnectSvr and when they fire, the port's low 16 bits, names that resolve and names
// that do not, attempts abandoned by a newer one, and the control connecting again
// afterwards.
#include <algorithm>

#include "diagnostic_lines.h"
#include "harkline_bed.h"

namespace harkline_it {
namespace {

class HarklineConnection : public HarklineTest {
 protected:
  // The OnConnectSvr codes in the order they fired ("i2:0", ...).
  static std::vector<std::string> Codes(const testbed::HostLog& log) {
    std::vector<std::string> codes;
    for (const auto& e : log.All("event", "OnConnectSvr")) codes.push_back(e.field(1));
    return codes;
  }

  // For each ConnectSvr call in order: the OnConnectSvr codes that fired while it ran
  // (the host logs the events of a call before its result).
  static std::vector<std::vector<std::string>> CodesDuringEachCall(const testbed::HostLog& log) {
    std::vector<std::vector<std::string>> out;
    std::vector<std::string> since_last;
    for (const auto& r : log.records()) {
      if (r.kind == "event" && r.field(0) == "OnConnectSvr") since_last.push_back(r.field(1));
      if (r.kind == "result" && r.field(0) == "ConnectSvr") {
        out.push_back(since_last);
        since_last.clear();
      }
      // Events after a `wait` belong to no call.
      if (r.kind == "signal") since_last.clear();
    }
    return out;
  }
};

TEST_P(HarklineConnection, ConnectsDisconnectsSilentlyAndConnectsAgain) {
  TelephonySim sim;
  HostScript script = ConnectedTo(sim.port());
  script.Add("signal connected")
      // While connected a second ConnectSvr does nothing at all.
      .Add(ConnectCall("127.0.0.1", sim.port())).Add("pump 500")
      .Add("call DisconnectSvr").Add("pump 500").Add("signal disconnected")
      .Add(ConnectCall("127.0.0.1", sim.port())).Add("wait OnConnectSvr 2 5000")
      // DisconnectSvr while nothing is connected is ignored as well.
      .Add("call DisconnectSvr").Add("call DisconnectSvr").Add("pump 300")
      .Add("release");
  testbed::HostRun run = RunScript(script, Debugged());
  ASSERT_TRUE(sim.WaitFor("peer-closed", "2")) << sim.Text();
  sim.Finish();

  EXPECT_EQ(Codes(run.log), (std::vector<std::string>{"i2:0", "i2:0"})) << run.log.Text();
  EXPECT_EQ(run.log.Count("event", "OnSvrClose"), 0u) << run.log.Text();
  // The first connect reports after ConnectSvr has returned.
  EXPECT_EQ(CodesDuringEachCall(run.log).at(0), std::vector<std::string>{}) << run.log.Text();
  // Two connections reached the server: the ignored ConnectSvr made none.
  EXPECT_EQ(sim.All("connect").size(), 2u) << sim.Text();
  EXPECT_EQ(sim.All("peer-closed").size(), 2u) << sim.Text();

  const std::string connecting = lines::Connecting("127.0.0.1", sim.port());
  EXPECT_EQ(DebugLines(run.log),
            (std::vector<std::string>{connecting, lines::Connected(), lines::Disconnected(),
                                      connecting, lines::Connected(), lines::Disconnected()}))
      << Printable(DebugLines(run.log));
}

TEST_P(HarklineConnection, RefusalsFireCodeOneBeforeReturningAndAClosedPortGivesTheRefusalCode) {
  RefusingPort closed;
  TelephonySim sim;
  struct Case {
    std::string address;  // as the script writes the argument
    long long port;
    std::string code;
    bool before_return;
  };
  const Case cases[] = {
      {"\"\"", sim.port(), "i2:1", true},
      {"nullbstr", sim.port(), "i2:1", true},
      {"\"127.0.0.1\"", -1, "i2:1", true},
      {"\"127.0.0.1\"", -2147483647LL - 1, "i2:1", true},
      {"\"127.0.0.1\"", closed.port(), "i2:" + std::to_string(kConnectionRefused), false},
      // A refused attempt leaves the control able to connect.
      {"\"127.0.0.1\"", sim.port(), "i2:0", false},
  };
  HostScript script{std::string("create ") + kProgId};
  int fired = 0;
  for (const Case& c : cases) {
    script.Add("call ConnectSvr " + c.address + " " + std::to_string(c.port));
    script.Add("wait OnConnectSvr " + std::to_string(++fired) + " 5000").Add("signal next");
  }
  script.Add("release");
  testbed::HostRun run = RunScript(script, Debugged());

  ASSERT_EQ(Codes(run.log).size(), std::size(cases)) << run.log.Text();
  auto during = CodesDuringEachCall(run.log);
  ASSERT_EQ(during.size(), std::size(cases)) << run.log.Text();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(Codes(run.log)[i], c.code) << "ConnectSvr " << c.address << " " << c.port;
    EXPECT_EQ(during[i], c.before_return ? std::vector<std::string>{c.code} : std::vector<std::string>{})
        << "ConnectSvr " << c.address << " " << c.port << "\n" << run.log.Text();
  }

  EXPECT_EQ(DebugLines(run.log),
            (std::vector<std::string>{
                lines::EmptyAddress(), lines::EmptyAddress(), lines::InvalidPort(), lines::InvalidPort(),
                lines::Connecting("127.0.0.1", closed.port()), lines::ConnectFailed(kConnectionRefused),
                lines::Connecting("127.0.0.1", sim.port()), lines::Connected()}))
      << Printable(DebugLines(run.log));
  sim.Finish();
  EXPECT_EQ(sim.All("connect").size(), 1u) << sim.Text();
}

TEST_P(HarklineConnection, APortAbove65535ConnectsToItsLow16BitsAndTheLineShowsItAsPassed) {
  // 70000 is 4464 + 65536. Port 4464 is fixed, so another run of this test may hold it
  // for a moment: wait for it. The second case needs no fixed port at all.
  std::vector<TelephonySim> sims;
  sims.push_back(TelephonySim::OnPort(4464, {}, Duration(30000)));
  sims.emplace_back();
  const long long given[] = {70000, sims[1].port() + 65536LL};

  HostScript script{std::string("create ") + kProgId};
  for (size_t i = 0; i < sims.size(); ++i) {
    script.Add(ConnectCall("127.0.0.1", given[i])).Add("wait OnConnectSvr " + std::to_string(i + 1) + " 5000");
    script.Add("call DisconnectSvr");
  }
  script.Add("release");
  testbed::HostRun run = RunScript(script, Debugged());

  EXPECT_EQ(Codes(run.log), (std::vector<std::string>{"i2:0", "i2:0"})) << run.log.Text();
  for (size_t i = 0; i < sims.size(); ++i) {
    sims[i].Finish();
    EXPECT_EQ(sims[i].All("connect").size(), 1u) << "port " << given[i] << "\n" << sims[i].Text();
  }
  const auto debug = DebugLines(run.log);
  for (long long port : given) {
    EXPECT_EQ(CountLine(debug, lines::Connecting("127.0.0.1", port)), 1u)
        << "port " << port << "\n" << Printable(debug);
  }
}

TEST_P(HarklineConnection, NamesAreResolvedOrReportNothingAndAnAddressEndsAtItsFirstNul) {
  TelephonySim sim;
  // ".invalid" never resolves; it fails at once, with or without a name server.
  HostScript script{std::string("create ") + kProgId, ConnectCall("no-such-host.invalid", sim.port()),
                    "pump 1500", "signal waited",
                    ConnectCall("localhost", sim.port()), "wait OnConnectSvr 1 5000", "call DisconnectSvr",
                    // A script's text with a NUL in it: the address is what comes before.
                    "call ConnectSvr \"127.0.0.1\\x00.invalid\" " + std::to_string(sim.port()),
                    "wait OnConnectSvr 2 5000", "release"};
  testbed::HostRun run = RunScript(script, Debugged());
  ASSERT_TRUE(sim.WaitFor("peer-closed", "2")) << sim.Text();
  sim.Finish();

  EXPECT_EQ(Codes(run.log), (std::vector<std::string>{"i2:0", "i2:0"})) << run.log.Text();
  std::vector<std::string> seq = run.log.Sequence();
  auto first_event = std::find(seq.begin(), seq.end(), "event OnConnectSvr");
  EXPECT_GT(first_event - seq.begin(), std::find(seq.begin(), seq.end(), "signal waited") - seq.begin())
      << run.log.Text();
  EXPECT_EQ(sim.All("connect").size(), 2u) << sim.Text();
  EXPECT_EQ(DebugLines(run.log),
            (std::vector<std::string>{lines::Connecting("no-such-host.invalid", sim.port()),
                                      lines::Connecting("localhost", sim.port()), lines::Connected(),
                                      lines::Disconnected(), lines::Connecting("127.0.0.1", sim.port()),
                                      lines::Connected()}))
      << Printable(DebugLines(run.log));
}

TEST_P(HarklineConnection, ANewConnectAbandonsAPendingAttemptWhichThenReportsNothing) {
  RefusingPort closed;
  TelephonySim sim;
  // The first attempt is refused at once by the peer, but its notification never counts:
  // the second ConnectSvr comes before any message is dispatched.
  HostScript script{std::string("create ") + kProgId, ConnectCall("127.0.0.1", closed.port()),
                    ConnectCall("127.0.0.1", sim.port()),
                    // A pending attempt is not touched by DisconnectSvr.
                    "call DisconnectSvr", "wait OnConnectSvr 1 5000", "pump 1000", "release"};
  testbed::HostRun run = RunScript(script, Debugged());

  EXPECT_EQ(Codes(run.log), std::vector<std::string>{"i2:0"}) << run.log.Text();
  EXPECT_EQ(DebugLines(run.log),
            (std::vector<std::string>{lines::Connecting("127.0.0.1", closed.port()),
                                      lines::Connecting("127.0.0.1", sim.port()), lines::Connected()}))
      << Printable(DebugLines(run.log));
}

INSTANTIATE_TEST_SUITE_P(Arch, HarklineConnection, ::testing::ValuesIn(testbed::kArchs), ArchParamName);

}  // namespace
}  // namespace harkline_it
