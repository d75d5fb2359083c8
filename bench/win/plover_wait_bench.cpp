// plover_wait_bench.exe: how the control's waits spend the processor and how soon a
// command returns once its reply is in. Runs under Wine against the reader simulator on
// a COM port (the native driver, bench/plover_wait_driver.cpp, sets that up and reads the
// figures).
//
//   plover_wait_bench <port> cpu [repeats]
//       A 1-second no-reply wait (the reader is silent), done by the command runner and
//       by a literal busy poll (read the waiting-byte count, dispatch pending messages,
//       read the clock, repeat). Prints per run:
//         cpu <ours|busy> wall=<s> cpu=<s> per_wall=<cpu/wall> result=<text>
//   plover_wait_bench <port> latency <find|beep> <count>
//       Runs the command <count> times against a well-behaved reader and prints per call
//         call <i> <start_us> <end_us> <result>
//       with calendar times in microseconds since 1970, for the driver to set against the
//       moment the reader's last reply byte went out.
// Starts with "ready" once the port is open and ends with "done"; exit 0 when every step
// went as described, 1 otherwise.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_clock.h"
#include "command_frame.h"
#include "delay_time.h"
#include "reader_session.h"
#include "serial/win32_clock.h"
#include "serial/win32_comm_port.h"
#include "serial/win32_message_pump.h"
#include "win/win32_code_page.h"

namespace {

using plover::ReaderCommand;

class PrintedBox final : public plover::MessageBoxService {
 public:
  void ShowMessage(const std::u16string& text) override {
    std::printf("msgbox %s\n", std::string(text.begin(), text.end()).c_str());
    ++shown;
  }
  int shown = 0;
};

class CountedEvents final : public plover::ControlEvents {
 public:
  void cardEvent() override { ++raised; }
  int raised = 0;
};

std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

struct Bench {
  Bench() { port.SetOnComm([this] { control.OnComm(); }); }
  serial::Win32CommPort port;
  serial::Win32Clock clock;
  serial::Win32MessagePump pump{nullptr};  // as the control waits: woken by messages
  win::Win32CodePage codePage;
  PrintedBox box;
  CountedEvents events;
  plover::ReaderSession control{{port, clock, pump, codePage, box, events}};
};

struct Sample {
  double wall;
  double cpu;
};

template <typename Body>
Sample Measure(Body&& body) {
  const double cpu0 = bench::ProcessCpuSeconds();
  const double wall0 = bench::WallSeconds();
  body();
  return {bench::WallSeconds() - wall0, bench::ProcessCpuSeconds() - cpu0};
}

void PrintSample(const char* kind, Sample s, const std::string& result) {
  // The system's process times can step back by a tick's fraction between two readings.
  if (s.cpu < 0) s.cpu = 0;
  std::printf("cpu %s wall=%.4f cpu=%.4f per_wall=%.4f result=\"%s\"\n", kind, s.wall, s.cpu,
              s.wall > 0 ? s.cpu / s.wall : 0.0, result.c_str());
  std::fflush(stdout);
}

// The wait as the busy poll does it: the same frame, the same threshold and limit as
// the find-card command's first wait, but spinning instead of sleeping.
std::string BusyPollFindCard(Bench& b) {
  b.port.Output(plover::BuildFrame(0x70, {0x00}));
  const uint32_t start = b.clock.NowMs();
  for (;;) {
    if (b.port.InBufferCount() >= 3) return "reply";
    b.pump.DispatchPending();
    if (b.clock.NowMs() - start >= 1000) return "0 ";
  }
}

void Begin(const char* kind) {
  std::printf("begin %s\n", kind);
  std::fflush(stdout);
}

bool RunCpu(Bench& b, int repeats) {
  bool ok = true;
  for (int i = 0; i < repeats; ++i) {
    std::u16string ours;
    Begin("ours");
    const Sample mine = Measure([&] { ours = b.control.Run(ReaderCommand::FunFindCard, {u"0"}); });
    PrintSample("ours", mine, Narrow(ours));
    std::string busy;
    Begin("busy");
    const Sample spun = Measure([&] { busy = BusyPollFindCard(b); });
    PrintSample("busy", spun, busy);
    ok = ok && ours == u"0 " && busy == "0 ";
  }
  return ok;
}

// A block read whose reply stops after 5 bytes: the second wait runs its whole 1050 ms.
bool RunSecondWaitCpu(Bench& b, int repeats) {
  bool ok = true;
  for (int i = 0; i < repeats; ++i) {
    std::u16string result;
    Begin("second");
    const Sample s = Measure([&] { result = b.control.Run(ReaderCommand::FunRead, {u"4", u"0", u"FFFFFFFFFFFF"}); });
    PrintSample("second", s, Narrow(result));
    ok = ok && result.rfind(u"1 \u7B49\u5F85\u4E8C\u8D85\u65F6BBFF10", 0) == 0;
  }
  return ok;
}

std::u16string RunCommandNamed(Bench& b, const std::string& command) {
  if (command == "beep") return b.control.Run(ReaderCommand::FunBeepLED, {u"1", u"1", u"0", u"1"});
  if (command == "read") return b.control.Run(ReaderCommand::FunRead, {u"4", u"0", u"FFFFFFFFFFFF"});
  if (command == "write")
    return b.control.Run(ReaderCommand::FunWrite, {u"4", u"0", u"FFFFFFFFFFFF", u"00112233445566778899AABBCCDDEEFF"});
  return b.control.Run(ReaderCommand::FunFindCard, {u"0"});
}

bool RunLatency(Bench& b, const std::string& command, int count) {
  bool ok = true;
  for (int i = 0; i < count; ++i) {
    const int64_t start = bench::UnixMicroseconds();
    const std::u16string result = RunCommandNamed(b, command);
    const int64_t end = bench::UnixMicroseconds();
    std::printf("call %d %lld %lld %s\n", i, static_cast<long long>(start), static_cast<long long>(end),
                Narrow(result).c_str());
    std::fflush(stdout);
    ok = ok && result.rfind(u"1 ", 0) == 0;
    // Let the reader settle between commands, as a page would.
    plover::DelayTime(b.clock, b.pump, 20);
  }
  return ok;
}

int Usage() {
  std::fputs("usage: plover_wait_bench <port> cpu [repeats]\n"
             "       plover_wait_bench <port> second [repeats]\n"
             "       plover_wait_bench <port> latency <find|beep|read|write> <count>\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string port = argv[1];
  const std::string mode = argv[2];
  try {
    Bench b;
    const std::u16string portText(port.begin(), port.end());
    if (!b.control.OpenPort2(portText, u"9600")) {
      std::printf("error cannot open port %s\n", port.c_str());
      return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    bool ok = false;
    if (mode == "cpu") {
      ok = RunCpu(b, argc > 3 ? std::atoi(argv[3]) : 3);
    } else if (mode == "second") {
      ok = RunSecondWaitCpu(b, argc > 3 ? std::atoi(argv[3]) : 3);
    } else if (mode == "latency" && argc > 4) {
      ok = RunLatency(b, argv[3], std::atoi(argv[4]));
    } else {
      return Usage();
    }
    b.control.closePort();
    std::printf("done\n");
    return ok && b.box.shown == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::printf("error %s\n", e.what());
    return 1;
  }
}
