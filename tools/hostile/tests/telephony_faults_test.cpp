// The telephony server misbehaving, as a table: it resets the connection while idle and
// while streaming, sends 1 MB blocks, floods, or says nothing for a long time. After
// each fault the control tells the page exactly once (or not at all when the connection
// survives), writes no command line for a command it could not send, and works again:
// the next connection and command reach the server; and the host process holds no more
// than after a warm-up round that met the same fault.
//
// HOSTILE_SOAK=<factor> lengthens the silence (5 s times the factor; 12 gives a minute).
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "diagnostic_lines.h"
#include "harkline_bed.h"
#include "resource_growth.h"

namespace harkline_it {
namespace {

long Soak() {
  const char* factor = std::getenv("HOSTILE_SOAK");
  const long n = factor ? std::strtol(factor, nullptr, 10) : 1;
  return n > 1 ? n : 1;
}

struct TelephonyFault {
  const char* name;
  std::vector<std::string> server;   // the simulator's arguments
  std::vector<std::string> during;   // script lines after the connection is up
  size_t server_losses;              // OnSvrClose events expected
  std::vector<std::string> commands; // every [Cmd] line the control may write, in order
};

std::vector<TelephonyFault> Faults() {
  const std::string silence = std::to_string(5000 * Soak());
  return {
      {"ResetWhileIdle", {"--after-connect", "300:reset"},
       {"@lost", "call StopTele 1", "pump 200"}, 1, {}},
      {"ResetWhileStreaming", {"--after-listen", "500:reset"},
       {"call ListenTele 5", "@lost", "call ListenStop 5", "pump 200"}, 1,
       {lines::SentListenTele("00050000")}},
      {"MegabyteBlocks",
       SilentServer({"--after-listen", "100:partial 1048576", "--after-listen", "900:partial 1048576"}),
       {"call ListenTele 2", "pump 2000", "call ListenStop 2", "pump 300"}, 0,
       {lines::SentListenTele("00020000"), lines::SentListenStop("10020000")}},
      {"Flood", {"--after-listen", "0:flood 1500"},
       {"call ListenTele 2", "pump 2500", "call ListenStop 2", "pump 300"}, 0,
       {lines::SentListenTele("00020000"), lines::SentListenStop("10020000")}},
      {"Silence", SilentServer(),
       {"call ListenTele 4", "pump " + silence, "call ListenStop 4", "pump 300"}, 0,
       {lines::SentListenTele("00040000"), lines::SentListenStop("10040000")}},
  };
}

// The longest pump of a warm-up round: it runs the row's paths, not its whole length.
// (Measured over six rounds a row: the rows that listen commit 64 KB more once, in the
// second listening session, and stay flat after it; everything else is flat.)
constexpr long kWarmPumpMs = 1500;

class TelephonyFaults : public HarklineTest {
 protected:
  // One round of a row against its own server: connect, the fault, then a fresh
  // connection to the same server carries a command; disconnected at the end, as before.
  // `round` counts the rounds before (their events count on in the host's waits).
  static HostScript Round(const TelephonyFault& fault, int port, bool warm, size_t round) {
    HostScript script{ConnectCall("127.0.0.1", port), "wait OnConnectSvr " + std::to_string(2 * round + 1) + " 5000"};
    for (const std::string& line : fault.during) {
      if (line == "@lost") {
        script.Add("wait OnSvrClose " + std::to_string(round * fault.server_losses + 1) + " 5000");
      } else if (warm && line.rfind("pump ", 0) == 0 && std::stol(line.substr(5)) > kWarmPumpMs) {
        script.Add("pump " + std::to_string(kWarmPumpMs));
      } else {
        script.Add(line);
      }
    }
    script.Add("call DisconnectSvr").Add(ConnectCall("127.0.0.1", port));
    script.Add("wait OnConnectSvr " + std::to_string(2 * round + 2) + " 5000").Add("call StopTele 7").Add("pump 300");
    return script.Add("call DisconnectSvr").Add("pump 200");
  }

  // What one round must show: the page told of each loss once, a command line only for
  // a command that went out, and the command after the fault at the server.
  static void CheckRound(const TelephonyFault& fault, const testbed::HostLog& log, const TelephonySim& sim) {
    EXPECT_EQ(log.Count("event", "OnSvrClose"), fault.server_losses) << log.Text();
    const auto connects = log.All("event", "OnConnectSvr");
    ASSERT_EQ(connects.size(), 2u) << log.Text();
    EXPECT_EQ(connects[1].field(1), "i2:0") << log.Text();
    const std::vector<std::string> debug = DebugLines(log);
    EXPECT_EQ(CountLine(debug, lines::ServerClosed()) + CountLine(debug, lines::ReceiveFailed()),
              fault.server_losses)
        << Printable(debug);
    std::vector<std::string> expected = fault.commands;
    expected.push_back(lines::SentStopTele("20070000"));
    EXPECT_EQ(LinesStartingWith(debug, lines::kCmdArea), expected) << Printable(debug);
    bool stop_arrived = false;
    for (const auto& c : sim.Commands()) stop_arrived |= c == Hex("20070000");
    EXPECT_TRUE(stop_arrived) << sim.Text();
  }
};

TEST_P(TelephonyFaults, TheControlTellsOnceWorksAgainAndKeepsNothing) {
  for (const TelephonyFault& fault : Faults()) {
    SCOPED_TRACE(fault.name);
    const auto started = std::chrono::steady_clock::now();
    // Two rounds in one host process, each with a server of its own that misbehaves the
    // same way: the warm-up, the resources counted, the row, the resources again.
    TelephonySim warm(fault.server), sim(fault.server);
    HostScript script{std::string("create ") + kProgId};
    script.Add(Round(fault, warm.port(), true, 0)).Add("resources");
    script.Add(Round(fault, sim.port(), false, 1)).Add("resources").Add("release");
    const testbed::HostRun run = RunScript(script, Debugged());
    warm.Finish();
    sim.Finish();

    std::vector<testbed::LogRecord> rounds[2];
    size_t at = 0;
    for (const testbed::LogRecord& r : run.log.records()) {
      if (r.kind == "resources") ++at;
      else if (at < 2) rounds[at].push_back(r);
    }
    {
      SCOPED_TRACE("warm-up");
      CheckRound(fault, testbed::HostLog(rounds[0]), warm);
    }
    CheckRound(fault, testbed::HostLog(rounds[1]), sim);
    const hostile_it::ResourceCounts counts = hostile_it::ExpectNothingKept(run.log);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    hostile_it::ReportRow("Harkline", arch(), fault.name, ms.count(), counts);
  }
}

INSTANTIATE_TEST_SUITE_P(Arch, TelephonyFaults, ::testing::ValuesIn(testbed::kArchs), ArchParamName);

}  // namespace
}  // namespace harkline_it
