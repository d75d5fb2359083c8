// plover_wait_bench_driver <win32|win64>
// Runs bench/win's program under Wine against the reader simulator on a COM port
// mapped to its pty, and reports:
//   - processor seconds per wall second of a 1-second no-reply wait, done by the command
//     runner and by a literal busy poll (target for ours: at most 0.02), for the Windows
//     process (GetProcessTimes) and, beside it, for the wineserver that serves its calls
//     (its scheduler time, read from /proc as each wait begins and ends);
//   - the time from the moment the reader sent a reply's last byte to the command's return,
//     over 50 commands of each kind (target: at most 2 ms at the median), next to the wire
//     time the reply would take at the port's 9600 baud.
// Exits 0 when both targets are met, 1 when one is missed, 2 when it cannot run.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testbed/com_port.h"
#include "testbed/paths.h"
#include "testbed/test_bed.h"
#include "timed_lines.h"

namespace {

using testbed::Arch;
using testbed::SplitLines;

constexpr double kCpuTarget = 0.02;
constexpr double kOverheadTargetMs = 2.0;
constexpr int kCommands = 50;
constexpr int kBaud = 9600;  // the rate the bench opens the port at
constexpr int kFastBaud = 115200;
constexpr int kBitsPerByte = 10;  // start, eight data bits, stop

struct Stats {
  double median = 0, low = 0, high = 0, p90 = 0;
};

Stats Summarise(std::vector<double> values) {
  Stats s;
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  s.median = values[values.size() / 2];
  s.low = values.front();
  s.high = values.back();
  s.p90 = values[std::min(values.size() - 1, values.size() * 9 / 10)];
  return s;
}

double Field(const std::string& line, const std::string& key) {
  const size_t at = line.find(key + "=");
  return at == std::string::npos ? -1 : std::stod(line.substr(at + key.size() + 1));
}

// Scheduler time of the prefix's wineserver in seconds, or -1 when it cannot be found.
// It is the wineserver working in /tmp/.wine-<uid>/server-<device>-<inode of the prefix>.
double WineserverSeconds() {
  namespace fs = std::filesystem;
  static int pid = 0;
  if (pid == 0) {
    struct stat prefix {};
    if (stat(testbed::TestBed::Get().prefix().c_str(), &prefix) != 0) return -1;
    char server[64];
    std::snprintf(server, sizeof server, "server-%llx-%llx", static_cast<unsigned long long>(prefix.st_dev),
                  static_cast<unsigned long long>(prefix.st_ino));
    std::error_code e;
    for (const auto& entry : fs::directory_iterator("/proc", e)) {
      std::ifstream comm(entry.path() / "comm");
      std::string name;
      if (!(comm >> name) || name.rfind("wineserver", 0) != 0) continue;
      if (fs::read_symlink(entry.path() / "cwd", e).filename() == server) pid = std::atoi(entry.path().filename().c_str());
    }
    if (pid == 0) return -1;
  }
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = -1;
  return schedstat >> ns ? ns / 1e9 : -1;
}

struct Session {
  std::unique_ptr<bench::TimedLines> sim;
  std::unique_ptr<testbed::ComPortMapping> port;
};

// The simulator with its start-up requests, and a COM port mapped to its pty.
Session StartReader(const std::vector<std::string>& requests) {
  testbed::ProcessLaunch launch;
  launch.argv = {PLOVER_SIM_PATH, "--max-time", "240"};
  for (const auto& r : requests) {
    launch.argv.push_back("--do");
    launch.argv.push_back(r);
  }
  launch.timeout = testbed::Duration(250000);
  std::string first;
  Session s;
  s.sim = std::make_unique<bench::TimedLines>(launch, first, testbed::Duration(5000));
  if (first.rfind("pty ", 0) != 0) throw std::runtime_error("the simulator said: " + first);
  s.port = std::make_unique<testbed::ComPortMapping>(
      testbed::ComPortMapping::MapFree(testbed::TestBed::Get().prefix(), first.substr(4)));
  return s;
}

testbed::ProcessLaunch BenchLaunch(Arch arch, const Session& s, std::vector<std::string> args) {
  const testbed::TestBed& bed = testbed::TestBed::Get();
  std::vector<std::string> argv = {bed.Artefact(arch, "bench/plover_wait_bench.exe").string(),
                                   std::to_string(s.port->number())};
  argv.insert(argv.end(), args.begin(), args.end());
  return bed.Wine(argv, testbed::Duration(200000));
}

testbed::ProcessResult RunBench(Arch arch, const Session& s, std::vector<std::string> args) {
  const testbed::ProcessLaunch launch = BenchLaunch(arch, s, std::move(args));
  testbed::ProcessResult r = testbed::RunProcess(launch);
  if (r.exit_code != 0) std::fprintf(stderr, "%s\n", r.Describe(launch).c_str());
  return r;
}

struct CpuTotals {
  double wall = 0, process = 0, server = 0;
  int runs = 0;
  double PerWall(double cpu) const { return wall > 0 ? cpu / wall : 0; }
};

// Processor time of waiting: the reader never answers; each run is one 1-second wait
// each way.
bool MeasureCpu(Arch arch, double& ours) {
  Session s = StartReader({"fault silent always"});
  const testbed::ProcessLaunch launch = BenchLaunch(arch, s, {"cpu", "5"});
  std::string first;
  bench::TimedLines bench(launch, first, testbed::Duration(60000), &WineserverSeconds);
  const testbed::ProcessResult r = bench.Wait();
  if (r.exit_code != 0) std::fprintf(stderr, "%s\n", r.Describe(launch).c_str());

  CpuTotals totals[2];  // ours, busy
  double begun = -1;
  bool serverSeen = true;
  for (const bench::TimedLine& line : bench.Lines()) {
    if (line.text.rfind("begin ", 0) == 0) begun = line.sample;
    if (line.text.rfind("cpu ", 0) != 0) continue;
    std::printf("  %s\n", line.text.c_str());
    CpuTotals& t = totals[line.text.rfind("cpu ours ", 0) == 0 ? 0 : 1];
    t.wall += Field(line.text, "wall");
    t.process += Field(line.text, "cpu");
    if (begun < 0 || line.sample < 0) serverSeen = false;
    t.server += line.sample - begun;
    ++t.runs;
  }
  if (r.exit_code != 0 || totals[0].runs == 0 || totals[1].runs == 0) return false;
  std::printf("CPU seconds per wall second of a 1 s no-reply wait (%d runs each way, totals):\n", totals[0].runs);
  const char* names[2] = {"command runner", "busy poll     "};
  for (int i = 0; i < 2; ++i) {
    std::printf("  %s  process %.4f", names[i], totals[i].PerWall(totals[i].process));
    if (serverSeen) std::printf("   wineserver %.4f", totals[i].PerWall(totals[i].server));
    std::printf("\n");
  }
  ours = totals[0].PerWall(totals[0].process);
  return true;
}

// Processor time of a second wait: every block read's reply stops after 5 of its 20
// bytes, so the read waits the whole 1050 ms for the rest.
bool MeasureSecondWaitCpu(Arch arch, double& ours) {
  Session s = StartReader({"fault short 5 always"});
  const testbed::ProcessResult r = RunBench(arch, s, {"second", "3"});
  CpuTotals t;
  for (const std::string& line : SplitLines(r.out)) {
    if (line.rfind("cpu second ", 0) != 0) continue;
    std::printf("  %s\n", line.c_str());
    t.wall += Field(line, "wall");
    t.process += Field(line, "cpu");
    ++t.runs;
  }
  if (r.exit_code != 0 || t.runs == 0) return false;
  std::printf("CPU seconds per wall second of a block read's 1050 ms second wait (%d runs): process %.4f\n", t.runs,
              t.PerWall(t.process));
  ours = t.PerWall(t.process);
  return true;
}

// Reply latency: a well-behaved reader; each reply's "tx" line is stamped as it is sent.
bool MeasureLatency(Arch arch, const std::string& command, int replyBytes, double& medianMs) {
  Session s = StartReader({});
  const testbed::ProcessResult r = RunBench(arch, s, {"latency", command, std::to_string(kCommands)});
  std::vector<std::pair<int64_t, int64_t>> calls;  // start, end
  for (const std::string& line : SplitLines(r.out)) {
    long long index = 0, start = 0, end = 0;
    if (std::sscanf(line.c_str(), "call %lld %lld %lld", &index, &start, &end) == 3) calls.emplace_back(start, end);
  }
  std::vector<int64_t> sent;
  for (const bench::TimedLine& line : s.sim->Lines()) {
    if (line.text.rfind("tx ", 0) == 0) sent.push_back(line.unixMicros);
  }
  if (r.exit_code != 0 || calls.size() != static_cast<size_t>(kCommands) || sent.size() != calls.size()) {
    std::printf("  %s: %zu calls, %zu replies sent\n%s", command.c_str(), calls.size(), sent.size(), r.out.c_str());
    return false;
  }
  std::vector<double> overhead, roundTrip;
  for (size_t i = 0; i < calls.size(); ++i) {
    overhead.push_back(static_cast<double>(calls[i].second - sent[i]) / 1000.0);
    roundTrip.push_back(static_cast<double>(calls[i].second - calls[i].first) / 1000.0);
  }
  const Stats o = Summarise(overhead), t = Summarise(roundTrip);
  const double wireMs = 1000.0 * replyBytes * kBitsPerByte / kBaud;
  const double fastWireMs = 1000.0 * replyBytes * kBitsPerByte / kFastBaud;
  std::printf("%s (%d-byte reply, wire time %.2f ms at %d baud, %.3f ms at %d), %d commands:\n", command.c_str(),
              replyBytes, wireMs, kBaud, fastWireMs, kFastBaud, kCommands);
  std::printf("  last reply byte sent -> method returned: median %.3f ms, p90 %.3f, range %.3f .. %.3f\n", o.median,
              o.p90, o.low, o.high);
  std::printf("  whole command (frame out, reply in, return): median %.3f ms, range %.3f .. %.3f\n", t.median, t.low,
              t.high);
  medianMs = o.median;
  // The simulator's stamp comes a little late now and then (see bench/README.md), but a
  // negative median would mean the two clocks disagree.
  return o.median >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || (std::string(argv[1]) != "win32" && std::string(argv[1]) != "win64")) {
    std::fprintf(stderr, "usage: plover_wait_bench_driver win32|win64\n");
    return 2;
  }
  const Arch arch = std::string(argv[1]) == "win32" ? Arch::kWin32 : Arch::kWin64;
  const testbed::TestBed& bed = testbed::TestBed::Get();
  const std::string missing =
      bed.WhatIsMissing({bed.Artefact(arch, "bench/plover_wait_bench.exe"), PLOVER_SIM_PATH});
  if (!missing.empty()) {
    std::fprintf(stderr, "%s\n", missing.c_str());
    return 2;
  }
  try {
    std::printf("Plover wait benchmark, %s under Wine\n", argv[1]);
    double cpu = 1, secondCpu = 1, find = 1e9, beep = 1e9, read = 1e9, write = 1e9;
    const bool ran = MeasureCpu(arch, cpu) && MeasureSecondWaitCpu(arch, secondCpu) &&
                     MeasureLatency(arch, "find", 8, find) && MeasureLatency(arch, "beep", 4, beep) &&
                     MeasureLatency(arch, "read", 20, read) && MeasureLatency(arch, "write", 4, write);
    if (!ran) return 2;
    const bool met = cpu <= kCpuTarget && secondCpu <= kCpuTarget && find <= kOverheadTargetMs &&
                     beep <= kOverheadTargetMs && read <= kOverheadTargetMs && write <= kOverheadTargetMs;
    std::printf("targets: CPU per wall second <= %.2f, reply overhead median <= %.1f ms: %s\n", kCpuTarget,
                kOverheadTargetMs, met ? "met" : "MISSED");
    return met ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "plover_wait_bench_driver: %s\n", e.what());
    return 2;
  }
}
