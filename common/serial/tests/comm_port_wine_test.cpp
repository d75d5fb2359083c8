// Runs the Windows probe (win/comm_port_probe.cpp) under Wine, 32- and 64-bit, against a
// COM port of the Wine prefix mapped to a pseudo-terminal, and plays the far end of the
// line for it.
//
// The prefix is the one in WINEPREFIX (the test bed's environment sets it); the test
// fails with a message when it is missing. The probes are found where the win32 and win64
// presets build them, or where SERIAL_PROBE_WIN32 / SERIAL_PROBE_WIN64 say. WINE names the
// loader (default "wine"). COM205/COM206 (the pty) and COM207/COM208 (mapped to a
// directory, which refuses to open as a port) are mapped for the run and removed after;
// the port without a device is the first of COM9 upward that the prefix does not map.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pty_peer.h"
#include "wine_process.h"

namespace serial_test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

struct Arch {
  const char* name;
  const char* probe_variable;
  const char* built_probe;
};

const Arch kWin32{"win32", "SERIAL_PROBE_WIN32", SERIAL_PROBE_WIN32_DEFAULT};
const Arch kWin64{"win64", "SERIAL_PROBE_WIN64", SERIAL_PROBE_WIN64_DEFAULT};

std::string Env(const char* name, const std::string& fallback = "") {
  const char* value = std::getenv(name);
  return (value != nullptr && *value != '\0') ? value : fallback;
}

std::string Hex(const Bytes& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (uint8_t b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

Bytes FromHex(const std::string& text) {
  Bytes bytes;
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

std::string Tail(const std::string& path, size_t chars) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  return all.size() > chars ? all.substr(all.size() - chars) : all;
}

// dosdevices/comN pointing at `target` for as long as the object lives.
class DosDeviceLink {
 public:
  DosDeviceLink(const fs::path& dosdevices, int port, const fs::path& target)
      : link_(dosdevices / ("com" + std::to_string(port))) {
    std::error_code ignored;
    fs::remove(link_, ignored);
    fs::create_symlink(target, link_);
  }
  ~DosDeviceLink() {
    std::error_code ignored;
    fs::remove(link_, ignored);
  }
  DosDeviceLink(const DosDeviceLink&) = delete;
  DosDeviceLink& operator=(const DosDeviceLink&) = delete;

 private:
  fs::path link_;
};

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "serial-probe-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

int FirstUnmappedPort(const fs::path& dosdevices, int from) {
  int port = from;
  while (port < 255 && fs::symlink_status(dosdevices / ("com" + std::to_string(port))).type() !=
                           fs::file_type::not_found) {
    ++port;
  }
  return port;
}

struct Outcome {
  bool ended = false;
  int passed = 0;
  std::map<std::string, double> figures;
  std::vector<double> ping_ms;
};

// Answers the probe's requests until it says END or goes quiet.
Outcome Converse(WineProcess& probe, PtyPeer& pty, const std::string& arch) {
  Outcome outcome;
  constexpr int kLineTimeoutMs = 30000;
  while (auto line = probe.ReadLine(kLineTimeoutMs)) {
    const std::string& l = *line;
    if (l == "END") {
      outcome.ended = true;
      break;
    }
    if (l.rfind("SEND ", 0) == 0) {
      pty.Write(FromHex(l.substr(5)));
      probe.WriteLine("OK");
    } else if (l.rfind("EXPECT ", 0) == 0) {
      probe.WriteLine("GOT " + Hex(pty.Read(std::stoul(l.substr(7)), 3000)));
    } else if (l.rfind("PING ", 0) == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(l.substr(5))));
      const auto start = std::chrono::steady_clock::now();
      pty.Write({0x01});
      const Bytes back = pty.Read(1, 3000);
      const auto spent = std::chrono::steady_clock::now() - start;
      if (!back.empty()) {
        outcome.ping_ms.push_back(std::chrono::duration<double, std::milli>(spent).count());
      }
      probe.WriteLine(back.empty() ? "NONE" : "OK");
    } else if (l.rfind("CHECK pass ", 0) == 0) {
      ++outcome.passed;
    } else if (l.rfind("CHECK fail ", 0) == 0) {
      ADD_FAILURE() << "[" << arch << "] " << l.substr(11);
    } else if (l.rfind("FIGURE ", 0) == 0) {
      std::istringstream in(l.substr(7));
      std::string name;
      double value = 0;
      in >> name >> value;
      outcome.figures[name] = value;
    } else {
      ADD_FAILURE() << "[" << arch << "] unexpected line from the probe: " << l;
    }
  }
  return outcome;
}

struct Case {
  const Arch* arch;
  const char* scenario;
  int pty_port;
  int busy_port;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.arch->name << " " << c.scenario; }

class WineCommPort : public ::testing::TestWithParam<Case> {};

TEST_P(WineCommPort, Scenario) {
  const Arch& arch = *GetParam().arch;
  const std::string scenario = GetParam().scenario;
  const int pty_port = GetParam().pty_port;
  const int busy_port = GetParam().busy_port;

  const std::string prefix = Env("WINEPREFIX");
  ASSERT_FALSE(prefix.empty())
      << "WINEPREFIX is not set: run inside the test bed's environment (tools/wine/env.sh) or "
         "export WINEPREFIX=<an initialised prefix>";
  const fs::path dosdevices = fs::path(prefix) / "dosdevices";
  ASSERT_TRUE(fs::is_directory(dosdevices))
      << prefix << " is not an initialised Wine prefix (no dosdevices): run wineboot -i in it";
  const std::string probe_path = Env(arch.probe_variable, arch.built_probe);
  ASSERT_TRUE(fs::is_regular_file(probe_path))
      << "no probe at " << probe_path << ": build the " << arch.name
      << " preset first, or set " << arch.probe_variable;
  if (Env("WINEDEBUG").empty()) setenv("WINEDEBUG", "-all", 1);

  PtyPeer pty;
  TempDir refusing_target;
  DosDeviceLink pty_link(dosdevices, pty_port, pty.SlavePath());
  DosDeviceLink busy_link(dosdevices, busy_port, refusing_target.path());
  const int missing_port = FirstUnmappedPort(dosdevices, 9);
  const std::string log = (refusing_target.path().parent_path() /
                           ("serial-probe-" + std::string(arch.name) + "-" + scenario + "-" +
                            std::to_string(getpid()) + ".log")).string();
  struct RemoveWhenDone {
    std::string path;
    ~RemoveWhenDone() {
      std::error_code ignored;
      fs::remove(path, ignored);
    }
  } remove_log{log};

  Outcome outcome;
  std::optional<int> status;
  {
    WineProcess probe({Env("WINE", "wine"), probe_path, scenario, std::to_string(pty_port),
                       std::to_string(missing_port), std::to_string(busy_port)},
                      log);
    outcome = Converse(probe, pty, arch.name);
    status = probe.Wait(30000);
  }
  EXPECT_TRUE(outcome.ended) << "the probe stopped before its end; its error output ends:\n"
                             << Tail(log, 3000);
  EXPECT_EQ(status, std::optional<int>(0)) << Tail(log, 3000);
  EXPECT_GT(outcome.passed, 0);

  for (const auto& [name, value] : outcome.figures) {
    std::printf("[ figure   ] %s %s %g\n", arch.name, name.c_str(), value);
    RecordProperty(name, std::to_string(value));
  }
  if (scenario == "idle") {
    std::vector<double> ms = outcome.ping_ms;
    ASSERT_EQ(ms.size(), 20u) << "every ping must come back";
    std::sort(ms.begin(), ms.end());
    const double median = (ms[9] + ms[10]) / 2;
    std::printf("[ figure   ] %s wake_latency_ms median %.3f min %.3f max %.3f\n", arch.name,
                median, ms.front(), ms.back());
    RecordProperty("wake_latency_median_ms", std::to_string(median));
    // A missed wake-up shows as the whole Idle time (1 s or more); a busy poll as high CPU.
    EXPECT_LT(median, 20.0);
    EXPECT_LT(outcome.figures["idle_cpu_per_wall_second"], 0.05);
  }
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const Arch* arch : {&kWin32, &kWin64}) {
    for (const char* scenario : {"errors", "resources", "io", "notify", "idle"}) {
      const int index = static_cast<int>(cases.size());
      cases.push_back({arch, scenario, 210 + 2 * index, 211 + 2 * index});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Probe, WineCommPort, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.arch->name) + "_" + info.param.scenario;
                         });

}  // namespace
}  // namespace serial_test
