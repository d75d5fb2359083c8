#include "harkline_bed.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <signal.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "text/hex.h"
#include "testbed/wine_tools.h"

namespace harkline_it {
namespace {

namespace fs = std::filesystem;

testbed::ProcessLaunch SimLaunch(std::vector<std::string> args, uint16_t port) {
  testbed::ProcessLaunch launch;
  launch.argv = {TELEPHONY_SIM_PATH, "--port", std::to_string(port), "--max-time", "120"};
  launch.argv.insert(launch.argv.end(), args.begin(), args.end());
  launch.timeout = Duration(125000);
  return launch;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int high = text::HexDigitValue(static_cast<unsigned char>(hex[i]));
    const int low = text::HexDigitValue(static_cast<unsigned char>(hex[i + 1]));
    if (high < 0 || low < 0) throw std::runtime_error("not a hex field: " + hex);
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

std::string ReadText(const fs::path& path) {
  try {
    return testbed::ReadFile(path);
  } catch (const std::exception&) {
    return {};  // a process that ended while we looked
  }
}

}  // namespace

// --- TelephonySim -------------------------------------------------------------------

TelephonySim::TelephonySim(std::vector<std::string> args, uint16_t port)
    : process_(std::make_unique<testbed::LiveProcess>(SimLaunch(std::move(args), port))) {
  // A simulator that ended must not take the test with it when it is told something.
  static const bool sigpipe_ignored = signal(SIGPIPE, SIG_IGN) != SIG_ERR;
  (void)sigpipe_ignored;
  auto first = process_->ReadLine(Duration(5000));
  if (first && first->rfind("listening ", 0) == 0) {
    port_ = std::stoi(first->substr(10));
    return;
  }
  testbed::ProcessResult r = process_->Stop();
  throw std::runtime_error("telephony-sim did not start listening:\n" + r.Describe(process_->launch()));
}

TelephonySim TelephonySim::OnPort(uint16_t port, std::vector<std::string> args, Duration patience) {
  const auto until = std::chrono::steady_clock::now() + patience;
  for (;;) {
    try {
      return TelephonySim(args, port);
    } catch (const std::runtime_error& e) {
      if (std::chrono::steady_clock::now() >= until) {
        throw std::runtime_error("port " + std::to_string(port) + " stayed taken for " +
                                 std::to_string(patience.count()) + " ms:\n" + e.what());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
  }
}

void TelephonySim::Tell(const std::string& line) { process_->Write(line + "\n"); }

void TelephonySim::Record(const std::string& line) {
  SimEvent e;
  e.line = line;
  std::istringstream in(line);
  std::string seconds;
  in >> seconds >> e.event;
  std::getline(in >> std::ws, e.rest);
  events_.push_back(std::move(e));
}

std::optional<SimEvent> TelephonySim::WaitFor(const std::string& event, const std::string& rest,
                                              Duration timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto left = std::chrono::duration_cast<Duration>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0 || finished_) return std::nullopt;
    auto line = process_->ReadLine(left);
    if (!line) return std::nullopt;
    Record(*line);
    const SimEvent& e = events_.back();
    if (e.event == event && e.rest.rfind(rest, 0) == 0) return e;
  }
}

const std::vector<SimEvent>& TelephonySim::Finish() {
  if (finished_) return events_;
  finished_ = true;
  try {
    Tell("quit");
  } catch (const std::runtime_error&) {
    // It ended already; its log is all there is.
  }
  process_->CloseStdin();
  // What ReadLine has not handed out yet is in the output Wait returns.
  size_t seen = events_.size();
  testbed::ProcessResult r = process_->Wait();
  std::vector<std::string> all;
  std::istringstream out(r.out);
  for (std::string line; std::getline(out, line);) {
    if (!line.empty()) all.push_back(line);
  }
  // The first line is "listening PORT"; the events follow.
  for (size_t i = 1 + seen; i < all.size(); ++i) Record(all[i]);
  return events_;
}

std::vector<SimEvent> TelephonySim::All(const std::string& event) const {
  std::vector<SimEvent> out;
  for (const auto& e : events_) {
    if (e.event == event) out.push_back(e);
  }
  return out;
}

std::vector<std::string> TelephonySim::Commands() const {
  // "cmd 1 30 30 30 35 30 30 30 30 |00050000| ListenTele": the id, then 8 hex bytes.
  std::vector<std::string> out;
  for (const auto& e : All("cmd")) {
    std::istringstream in(e.rest);
    std::string id, byte, bytes;
    in >> id;
    for (int i = 0; i < 8 && in >> byte; ++i) bytes += (i ? " " : "") + byte;
    out.push_back(bytes);
  }
  return out;
}

std::string TelephonySim::Text() const {
  std::vector<std::string> lines;
  for (const auto& e : events_) lines.push_back(e.line);
  return "simulator log:\n" + Joined(lines);
}

std::vector<std::string> SilentServer(std::vector<std::string> more) {
  std::vector<std::string> args{"--at", "0:pause 86400000"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// --- debugger lines -----------------------------------------------------------------

std::vector<std::string> DebugLines(const testbed::HostLog& log) {
  std::vector<std::string> lines;
  for (const auto& r : log.All("debug")) lines.push_back(FromHex(r.field(0)));
  return lines;
}

std::vector<std::string> LinesStartingWith(const std::vector<std::string>& lines,
                                           const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& l : lines) {
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  }
  return out;
}

size_t CountLine(const std::vector<std::string>& lines, const std::string& line) {
  size_t n = 0;
  for (const auto& l : lines) n += l == line;
  return n;
}

std::string Hex(const std::string& bytes) { return text::HexPairs(bytes.begin(), bytes.end()); }

std::string Printable(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) {
    for (unsigned char c : l) {
      if (c >= 0x20 && c < 0x7F && c != '\\') {
        out += static_cast<char>(c);
      } else {
        char part[8];
        std::snprintf(part, sizeof part, "\\x%02X", c);
        out += part;
      }
    }
    out += "\n";
  }
  return out;
}

// --- TCP ports and processes--------------------------------------------------------

RefusingPort::RefusingPort() : socket_(socket(AF_INET, SOCK_STREAM, 0)) {
  if (!socket_.valid()) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (bind(socket_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("cannot bind a port on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
}

std::optional<long> HostMemoryKb(const std::filesystem::path& script) {
  const std::string windows_script = testbed::ToWindowsPath(script);
  std::optional<long> found;
  bool found_debuggee = false;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string pid = entry.path().filename().string();
    if (pid.empty() || !std::isdigit(static_cast<unsigned char>(pid[0]))) continue;
    std::string cmdline = ReadText(entry.path() / "cmdline");
    for (char& c : cmdline) {
      if (c == '\0') c = ' ';
    }
    // The launchers (wine, start.exe) carry the script path too, but stay small.
    if (cmdline.find(windows_script) == std::string::npos ||
        cmdline.find("start.exe") != std::string::npos) {
      continue;
    }
    const bool debuggee = cmdline.find("--debuggee") != std::string::npos;
    if (found_debuggee && !debuggee) continue;
    const std::string status = ReadText(entry.path() / "status");
    const size_t at = status.find("VmRSS:");
    if (at == std::string::npos) continue;
    const long kb = std::stol(status.substr(at + 6));
    if (debuggee && !found_debuggee) {
      found = kb;
      found_debuggee = true;
    } else if (!found || kb > *found) {
      found = kb;
    }
  }
  return found;
}

// --- fixture ------------------------------------------------------------------------

testbed::HostOptions HarklineTest::Debugged() const {
  testbed::HostOptions options;
  options.debug = true;
  options.vars = {{"TESTBED_AUDIO_FILE", audio_file().string()}};
  return options;
}

void HarklineTest::ExpectCompleted(const testbed::HostRun& run) {
  testbed::ExpectRanToItsEnd(run);
  // Every wait of these scripts is for something that must happen.
  EXPECT_EQ(run.log.Count("timeout"), 0u) << run.Describe();
}

testbed::HostRun HarklineTest::RunScript(const HostScript& script,
                                         const testbed::HostOptions& options) {
  testbed::HostRun run = testbed::RunHost(arch(), script, dir_, options);
  ExpectCompleted(run);
  return run;
}

testbed::HostRun HarklineTest::Finish(testbed::LiveHost& host) {
  testbed::HostRun run = host.Finish();
  ExpectCompleted(run);
  return run;
}

std::string ConnectCall(const std::string& address, long long port) {
  return "call ConnectSvr \"" + address + "\" " + std::to_string(port);
}

HostScript ConnectedTo(int port) {
  return {std::string("create ") + kProgId, ConnectCall("127.0.0.1", port),
          "wait OnConnectSvr 1 5000"};
}

}  // namespace harkline_it
