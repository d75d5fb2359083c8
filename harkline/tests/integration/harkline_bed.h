#pragma once
// What every Harkline test under Wine shares: the control's identity as the tests know
// it, the telephony server simulator, the debugger lines of a host run, and the fixture
// on the control's bed (testbed::ControlBed) over the two archs.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testbed/control_bed.h"
#include "testbed/host_script.h"
#include "testbed/paths.h"
#include "testbed/process.h"
#include "testbed/test_bed.h"
#include "simcore/serial_line.h"

namespace harkline_it {

using testbed::Arch;
using testbed::ArchParamName;
using testbed::Duration;
using testbed::HostScript;

inline constexpr char kProgId[] = "HARKLINE.HarklineCtrl.1";
inline constexpr char kClsid[] = "{561E476B-6C4F-4FCC-A8CE-A85C7F781620}";
inline constexpr char kPageClsid[] = "{B276E01E-8869-4233-B72D-D736589C6D69}";
inline constexpr char kLibid[] = "{A618C1A8-BD2A-4435-B262-7A79ABFC8C83}";

// The code the socket layer reports for a refused connection (WSAECONNREFUSED).
inline constexpr int kConnectionRefused = 10061;

// One line of the simulator's log after its first: "<seconds> <event> <rest>".
struct SimEvent {
  std::string event;  // "connect", "cmd", "stream", "close", ...
  std::string rest;   // what follows the event word
  std::string line;
};

// telephony-sim on 127.0.0.1, run for one test. It ends with the object (or by itself
// after two minutes, so nothing outlives a test run that dies).
class TelephonySim {
 public:
  // Starts the simulator on any free port (or `port`) and reads its "listening PORT"
  // line. Throws std::runtime_error, with the simulator's output, when it cannot listen.
  explicit TelephonySim(std::vector<std::string> args = {}, uint16_t port = 0);
  // Starts it on a fixed port that another test run may hold for a moment: retries
  // until `patience` has passed, then throws.
  static TelephonySim OnPort(uint16_t port, std::vector<std::string> args, Duration patience);

  TelephonySim(TelephonySim&&) = default;
  TelephonySim& operator=(TelephonySim&&) = delete;

  int port() const { return port_; }
  // A control line on the simulator's stdin ("partial 16000", "reset", "flood 3000").
  void Tell(const std::string& line);
  // Reads the log until an event of that name (whose rest starts with `rest`) arrives.
  std::optional<SimEvent> WaitFor(const std::string& event, const std::string& rest = "",
                                  Duration timeout = Duration(10000));
  // Stops the simulator and returns its whole log.
  const std::vector<SimEvent>& Finish();
  const std::vector<SimEvent>& events() const { return events_; }
  // Every event of that name, in order.
  std::vector<SimEvent> All(const std::string& event) const;
  // The bytes of every command received, as the log shows them ("30 30 30 35 ..."), in
  // order.
  std::vector<std::string> Commands() const;
  // The whole log, for failure messages.
  std::string Text() const;

 private:
  TelephonySim(testbed::LiveProcess process, int port);
  void Record(const std::string& line);

  std::unique_ptr<testbed::LiveProcess> process_;
  int port_ = 0;
  bool finished_ = false;
  std::vector<SimEvent> events_;
};

// The simulator's arguments for a server that sends no audio until it is told to
// ("partial N"): its normal stream is paused for good from the start.
std::vector<std::string> SilentServer(std::vector<std::string> more = {});

// The exact bytes of every debugger line of a `--debug` host run, in order.
std::vector<std::string> DebugLines(const testbed::HostLog& log);
// The debugger lines that begin with `prefix` (e.g. the bytes of "[Audio]").
std::vector<std::string> LinesStartingWith(const std::vector<std::string>& lines,
                                           const std::string& prefix);
size_t CountLine(const std::vector<std::string>& lines, const std::string& line);
// Bytes as hex pairs, for readable failure messages ("5B 43 6D ...").
std::string Hex(const std::string& bytes);
// Lines as printable text with other bytes escaped, one a line, for failure messages.
std::string Printable(const std::vector<std::string>& lines);

// A TCP port on 127.0.0.1 that refuses every connection for as long as the object
// lives: bound but not listening, so no other program can start listening on it.
class RefusingPort {
 public:
  RefusingPort();
  int port() const { return port_; }

 private:
  simcore::UniqueFd socket_;
  int port_ = 0;
};

// The resident memory of the Wine process that runs the host script whose path is
// given (the debuggee when the host debugs its control), in KiB; nothing when no such
// process is found.
std::optional<long> HostMemoryKb(const std::filesystem::path& script);

// Parameterised over the two archs; SetUp registers the control.
class HarklineTest : public testbed::ControlTest {
 protected:
  HarklineTest() : ControlTest("Harkline", {TELEPHONY_SIM_PATH}) {}

  // Host options with the debugger output captured and played audio going to
  // `audio_file` (a file of this test's own).
  testbed::HostOptions Debugged() const;
  std::filesystem::path audio_file() const { return dir_ / "played.raw"; }
  std::filesystem::path script_file() const { return dir_ / "host-script.txt"; }

  // Runs the script to its end and checks that the host got there: exit 0, "done", no
  // crash and no wait that ran out.
  testbed::HostRun RunScript(const HostScript& script, const testbed::HostOptions& options);
  testbed::HostRun Finish(testbed::LiveHost& host);
  static void ExpectCompleted(const testbed::HostRun& run);
};

// Script lines.
std::string ConnectCall(const std::string& address, long long port);
// create, ConnectSvr to the simulator and the wait for its OnConnectSvr.
HostScript ConnectedTo(int port);

}  // namespace harkline_it
