// Exercises the Win32 serial adapter, clock and message pump for real: under Wine, against
// a COM port mapped to a pseudo-terminal whose master the native driver holds.
//
//   comm_port_probe <scenario> <pty port> <missing port> <busy port>
//
// scenario: errors | resources | io | notify | idle. The missing port has no device; the
// busy port is mapped to something that refuses to be opened as a port.
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "probe_link.h"
#include "text/runtime_error.h"
#include "serial/win32_clock.h"
#include "serial/win32_comm_port.h"
#include "serial/win32_message_pump.h"

namespace {

using probe::Check;
using probe::FarEndReceives;
using probe::FarEndSends;
using probe::Figure;
using probe::FromText;
using probe::Hex;
using serial::Bytes;

struct Ports {
  int16_t pty;
  int16_t missing;
  int16_t busy;
};

double CpuSeconds() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  const auto seconds = [](const FILETIME& t) {
    return ((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

double WallMs() {
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

int ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const rt::RuntimeError& e) {
    return e.number();
  }
  return 0;
}

std::string Num(double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.3f", value);
  return text;
}

Bytes Pattern(size_t count, uint8_t seed) {
  Bytes bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>((seed + i * 7) % 251);
  return bytes;
}

// Waits without dispatching any message.
bool SleepUntil(const std::function<bool()>& done, DWORD limit_ms) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > limit_ms) return false;
    Sleep(2);
  }
  return true;
}

// Waits the way a command does: dispatch, look at the clock, sleep until something happens.
bool PumpUntil(serial::MessagePump& pump, const std::function<bool()>& done, uint32_t limit_ms) {
  serial::Win32Clock clock;
  const uint32_t start = clock.NowMs();
  for (;;) {
    if (done()) return true;
    pump.DispatchPending();
    const uint32_t spent = clock.NowMs() - start;
    if (spent >= limit_ms) return done();
    pump.Idle(limit_ms - spent);
  }
}

void PumpFor(serial::MessagePump& pump, uint32_t ms) {
  PumpUntil(pump, [] { return false; }, ms);
}

int ThreadCount() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  int count = 0;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  }
  CloseHandle(snapshot);
  return count;
}

// This process's handles as "value:type" (type by the system's index), from the system's
// handle list: Wine's GetProcessHandleCount answers 0, the list is right on both.
std::vector<std::string> Handles() {
  struct HandleEntry {
    ULONG owner_pid;
    BYTE object_type;
    BYTE flags;
    USHORT value;
    PVOID object;
    ULONG access;
  };
  struct HandleList {
    ULONG count;
    HandleEntry entries[1];
  };
  using QueryFn = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
  const auto query = reinterpret_cast<QueryFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  if (query == nullptr) return {};
  constexpr ULONG kSystemHandleInformation = 16;
  constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);
  std::vector<unsigned char> buffer(1 << 16);
  for (;;) {
    ULONG needed = 0;
    const LONG status = query(kSystemHandleInformation, buffer.data(),
                              static_cast<ULONG>(buffer.size()), &needed);
    if (status == kInfoLengthMismatch) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (status != 0) return {};
    break;
  }
  const auto* list = reinterpret_cast<const HandleList*>(buffer.data());
  std::vector<std::string> handles;
  for (ULONG i = 0; i < list->count; ++i) {
    const HandleEntry& entry = list->entries[i];
    if (entry.owner_pid == GetCurrentProcessId()) {
      handles.push_back(std::to_string(entry.value) + ":" + std::to_string(entry.object_type));
    }
  }
  return handles;
}

int HandleCount() {
  const std::vector<std::string> handles = Handles();
  return handles.empty() ? -1 : static_cast<int>(handles.size());
}

// The handles of `after` that `before` does not have, for a failure message.
std::string NewHandles(std::vector<std::string> before, std::vector<std::string> after) {
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  std::vector<std::string> added;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
  using QueryObjectFn = LONG(WINAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);
  const auto query_object = reinterpret_cast<QueryObjectFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryObject")));
  std::string text;
  for (const std::string& h : added) {
    text += " " + h.substr(0, h.find(':'));
    // The type's name: a UNICODE_STRING at the start of what the query returns.
    alignas(8) unsigned char info[512] = {};
    constexpr ULONG kObjectTypeInformation = 2;
    const HANDLE handle = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::stoul(h)));
    if (query_object != nullptr && query_object(handle, kObjectTypeInformation, info, sizeof info, nullptr) == 0) {
      struct CountedText {
        USHORT Length;
        USHORT MaximumLength;
        const wchar_t* Buffer;
      };
      const auto* name = reinterpret_cast<const CountedText*>(info);
      text += "(";
      for (USHORT i = 0; i < name->Length / 2; ++i) text += static_cast<char>(name->Buffer[i]);
      text += ")";
    }
  }
  return text.empty() ? "" : "; new:" + text;
}

void OpenOn(serial::Win32CommPort& port, int16_t number) {
  port.SetCommPort(number);
  port.SetSettings("9600,N,8,1");
  port.SetPortOpen(true);
}

// ---------------------------------------------------------------------------------------

void Errors(const Ports& ports) {
  serial::Win32CommPort port;
  for (int16_t number : {0, -1, 256, 32767, -32768}) {
    const int error = ErrorOf([&] { port.SetCommPort(number); });
    Check("CommPort " + std::to_string(number) + " raises 8002",
          error == 8002 && port.CommPortNumber() == 1, "got " + std::to_string(error));
  }

  struct OpenCase {
    const char* name;
    int16_t number;
    int error;
  };
  for (const OpenCase& c : {OpenCase{"opening a port with no device raises 8002", ports.missing, 8002},
                            OpenCase{"opening a refused port raises 8010", ports.busy, 8010}}) {
    port.SetCommPort(c.number);
    const int error = ErrorOf([&] { port.SetPortOpen(true); });
    Check(c.name, error == c.error && !port.PortOpen(),
          "COM" + std::to_string(c.number) + " got " + std::to_string(error));
  }

  port.SetCommPort(ports.pty);
  struct ClosedCase {
    const char* name;
    std::function<void()> call;
  };
  for (const ClosedCase& c : {ClosedCase{"Output", [&] { port.Output({1}); }},
                              ClosedCase{"Input", [&] { port.Input(); }},
                              ClosedCase{"InBufferCount", [&] { port.InBufferCount(); }}}) {
    const int error = ErrorOf(c.call);
    Check(std::string(c.name) + " on a closed port raises 8018", error == 8018,
          "got " + std::to_string(error));
  }
  Check("a bad settings text raises 380", ErrorOf([&] { port.SetSettings("9600,N,8"); }) == 380);

  // A valid text with 4 data bits, which comm drivers (Wine's included) refuse.
  port.SetSettings("9600,N,4,1");
  int error = ErrorOf([&] { port.SetPortOpen(true); });
  Check("settings the device refuses fail the open with 8015", error == 8015 && !port.PortOpen(),
        "got " + std::to_string(error));

  port.SetSettings("9600,N,8,1");
  error = ErrorOf([&] { port.SetPortOpen(true); });
  if (!Check("the pty port opens", error == 0 && port.PortOpen(), "got " + std::to_string(error))) {
    return;
  }
  error = ErrorOf([&] { port.SetPortOpen(true); });
  Check("opening an open port raises 8005", error == 8005 && port.PortOpen(),
        "got " + std::to_string(error));
  error = ErrorOf([&] { port.SetCommPort(3); });
  Check("CommPort while open raises 8000", error == 8000 && port.CommPortNumber() == ports.pty,
        "got " + std::to_string(error));
  error = ErrorOf([&] { port.SetSettings("19200,N,8,1"); });
  Check("Settings may change while open", error == 0 && port.LineSettings().baudRate == 19200,
        "got " + std::to_string(error));
  error = ErrorOf([&] { port.SetSettings("19200,N,4,1"); });
  Check("refused settings while open raise 8015 and keep the old ones",
        error == 8015 && port.PortOpen() && port.LineSettings().baudRate == 19200,
        "got " + std::to_string(error));
  port.Output(FromText("ok"));
  Check("the port still works after refused settings", FarEndReceives(2) == FromText("ok"));
  port.SetPortOpen(false);
  Check("closing a closed port is no error", ErrorOf([&] { port.SetPortOpen(false); }) == 0);
}

// Opening, closing and destroying ports leave no handle, thread or message behind.
void Resources(const Ports& ports) {
  serial::Win32MessagePump pump;
  {
    // Each path below once before the count, so what the runtime makes once for the
    // process and keeps is there already: an open, output queued at a close, a port
    // destroyed with a notification posted, a pump.
    serial::Win32CommPort warm_up;
    OpenOn(warm_up, ports.pty);
    warm_up.Output({0xEE});
    warm_up.SetPortOpen(false);
    FarEndReceives(1);
    auto posted = std::make_unique<serial::Win32CommPort>();
    posted->SetRThreshold(8);
    posted->SetOnComm([] {});
    OpenOn(*posted, ports.pty);
    FarEndSends(Pattern(8, 0xEE));
    SleepUntil([&] { return posted->InBufferCount() >= 8; }, 2000);
    posted.reset();
    PumpFor(pump, 200);
  }
  Sleep(100);
  const std::vector<std::string> handle_list_before = Handles();
  const int handles_before = static_cast<int>(handle_list_before.size());
  const int threads_before = ThreadCount();

  {
    serial::Win32CommPort port;
    OpenOn(port, ports.pty);
    // Otherwise the counts below could not see what a port leaves behind.
    Check("the counts see an open port's handles and thread",
          HandleCount() > handles_before && ThreadCount() > threads_before);
    port.SetPortOpen(false);
    for (int i = 0; i < 20; ++i) {
      OpenOn(port, ports.pty);
      port.Output({static_cast<uint8_t>(i)});
      port.SetPortOpen(false);
    }
  }
  Bytes counted(20);
  for (size_t i = 0; i < counted.size(); ++i) counted[i] = static_cast<uint8_t>(i);
  Check("output queued just before each close still goes out", FarEndReceives(20) == counted);

  int late_notifications = 0;
  for (int i = 0; i < 5; ++i) {
    auto port = std::make_unique<serial::Win32CommPort>();
    port->SetRThreshold(8);
    port->SetOnComm([&] { ++late_notifications; });
    OpenOn(*port, ports.pty);
    FarEndSends(Pattern(8, static_cast<uint8_t>(i)));
    SleepUntil([&] { return port->InBufferCount() >= 8; }, 2000);
    port.reset();  // open, bytes waiting, a notification posted and not yet dispatched
  }
  PumpFor(pump, 200);
  Check("no notification after the port is destroyed", late_notifications == 0,
        std::to_string(late_notifications) + " came");

  Sleep(100);
  const std::vector<std::string> handle_list_after = Handles();
  const int handles_after = static_cast<int>(handle_list_after.size());
  const int threads_after = ThreadCount();
  Check("no handle is left behind", handles_before > 0 && handles_after == handles_before,
        std::to_string(handles_before) + " before, " + std::to_string(handles_after) + " after" +
            NewHandles(handle_list_before, handle_list_after));
  Check("no thread is left behind", threads_before > 0 && threads_after == threads_before,
        std::to_string(threads_before) + " before, " + std::to_string(threads_after) + " after");
}

void InputOutput(const Ports& ports) {
  serial::Win32CommPort port;
  OpenOn(port, ports.pty);

  port.Output(FromText("hello"));
  port.Output({});
  Check("Output reaches the far end", FarEndReceives(5) == FromText("hello"));

  const Bytes frame = Pattern(36, 3);
  const double before = WallMs();
  port.Output(frame);
  const double spent = WallMs() - before;
  Check("Output of a 36-byte frame returns at once", spent < 50, Num(spent) + " ms");
  Check("the whole frame reaches the far end", FarEndReceives(36) == frame);

  const Bytes ten = FromText("0123456789");
  FarEndSends(ten);
  SleepUntil([&] { return port.InBufferCount() >= 10; }, 2000);
  Check("InBufferCount counts the waiting bytes", port.InBufferCount() == 10,
        std::to_string(port.InBufferCount()));
  port.SetInputLen(4);
  Check("Input takes at most InputLen bytes", port.Input() == FromText("0123"));
  Check("the rest still waits", port.InBufferCount() == 6);
  port.SetInputLen(0);
  Check("Input with InputLen 0 takes every waiting byte", port.Input() == FromText("456789"));
  const double empty_start = WallMs();
  const Bytes nothing = port.Input();
  const double empty_ms = WallMs() - empty_start;
  Check("Input with nothing waiting returns nothing at once", nothing.empty() && empty_ms < 20,
        Num(empty_ms) + " ms");

  // More than the receive buffer holds: nothing may be lost or reordered.
  const Bytes flood = Pattern(3000, 11);
  FarEndSends(flood);
  Bytes received;
  int most_waiting = 0;
  const DWORD start = GetTickCount();
  while (received.size() < flood.size() && GetTickCount() - start < 5000) {
    most_waiting = std::max(most_waiting, port.InBufferCount());
    const Bytes chunk = port.Input();
    received.insert(received.end(), chunk.begin(), chunk.end());
    if (chunk.empty()) Sleep(5);
  }
  Check("3000 bytes arrive whole and in order", received == flood,
        std::to_string(received.size()) + " bytes");
  Check("the receive buffer holds at most 1024 bytes", most_waiting <= 1024,
        std::to_string(most_waiting));

  FarEndSends(FromText("abcd"));
  SleepUntil([&] { return port.InBufferCount() >= 4; }, 2000);
  port.SetPortOpen(false);
  FarEndSends(FromText("stale"));  // arrives while the port is closed
  Sleep(100);
  port.SetPortOpen(true);
  Sleep(200);
  Check("opening discards what came before", port.InBufferCount() == 0,
        std::to_string(port.InBufferCount()));
  FarEndSends(FromText("new"));
  SleepUntil([&] { return port.InBufferCount() >= 3; }, 2000);
  Check("the reopened port receives", port.Input() == FromText("new"));
}

void Notifications(const Ports& ports) {
  serial::Win32CommPort port;
  serial::Win32MessagePump pump(&port);
  struct Seen {
    int16_t event;
    int waiting;
  };
  std::vector<Seen> seen;
  std::function<void()> during;
  port.SetOnComm([&] {
    seen.push_back({port.CommEvent(), port.InBufferCount()});
    if (during) during();
  });
  port.SetRThreshold(8);
  OpenOn(port, ports.pty);

  FarEndSends(Pattern(7, 1));
  SleepUntil([&] { return port.InBufferCount() >= 7; }, 2000);
  PumpFor(pump, 200);
  Check("7 bytes do not reach a threshold of 8", seen.empty(), std::to_string(seen.size()));

  FarEndSends({0x42});
  SleepUntil([&] { return port.InBufferCount() >= 8; }, 2000);
  Sleep(200);
  Check("the notification waits for the thread's message dispatch", seen.empty());
  PumpUntil(pump, [&] { return !seen.empty(); }, 1000);
  if (Check("the 8th byte brings one notification", seen.size() == 1,
            std::to_string(seen.size()))) {
    Check("CommEvent is 2 inside the handler", seen[0].event == 2, std::to_string(seen[0].event));
    Check("the handler sees the 8 bytes", seen[0].waiting == 8, std::to_string(seen[0].waiting));
  }
  Check("CommEvent is reset after the handler", port.CommEvent() == 0);
  PumpFor(pump, 200);
  Check("no repeat without new bytes", seen.size() == 1, std::to_string(seen.size()));

  FarEndSends({0x43});
  PumpUntil(pump, [&] { return seen.size() >= 2; }, 1000);
  Check("a new byte above the threshold brings another", seen.size() == 2,
        std::to_string(seen.size()));
  Check("the bytes wait in order", port.Input() == [] {
    Bytes b = Pattern(7, 1);
    b.push_back(0x42);
    b.push_back(0x43);
    return b;
  }());

  // A handler that takes the bytes, as the controls' handlers do.
  seen.clear();
  Bytes taken;
  during = [&] {
    const Bytes chunk = port.Input();
    taken.insert(taken.end(), chunk.begin(), chunk.end());
  };
  const Bytes twenty = Pattern(20, 5);
  FarEndSends(twenty);
  PumpUntil(pump, [&] { return taken.size() >= 20; }, 1000);
  Check("a handler that reads gets every byte", taken == twenty, Hex(taken));

  // One that fails: the failure stops there and notifications go on.
  during = [] { throw rt::RuntimeError(9, "Subscript out of range"); };
  seen.clear();
  FarEndSends(Pattern(8, 2));
  PumpUntil(pump, [&] { return !seen.empty(); }, 1000);
  Check("a failing handler does not end the dispatch", seen.size() == 1 && port.CommEvent() == 0);
  during = nullptr;
  port.Input();

  port.SetRThreshold(0);
  seen.clear();
  FarEndSends(Pattern(10, 9));
  SleepUntil([&] { return port.InBufferCount() >= 10; }, 2000);
  PumpFor(pump, 300);
  Check("no notification with RThreshold 0", seen.empty(), std::to_string(seen.size()));
  port.Input();

  port.SetRThreshold(8);
  FarEndSends(Pattern(8, 4));
  SleepUntil([&] { return port.InBufferCount() >= 8; }, 2000);
  port.SetPortOpen(false);  // the notification was posted but not dispatched
  PumpFor(pump, 300);
  Check("no notification after closing", seen.empty(), std::to_string(seen.size()));
}

void Waiting(const Ports& ports) {
  serial::Win32CommPort port;
  serial::Win32MessagePump pump(&port);
  serial::Win32Clock clock;
  OpenOn(port, ports.pty);

  // The processor-time figures mean something only if a busy loop shows in them. On a
  // busy machine the loop gets only a share of a processor, so it spins until 0.2 s of
  // processor time show (a count that does not move never gets there) or 10 s pass.
  double wall = WallMs();
  double cpu = CpuSeconds();
  const double cpu_at_start = cpu;
  while (CpuSeconds() - cpu_at_start < 0.2 && WallMs() - wall < 10000) {
    const double round = WallMs();
    while (WallMs() - round < 50) {
    }
  }
  cpu = CpuSeconds() - cpu;
  wall = WallMs() - wall;
  Check("the processor-time count sees a busy loop", cpu >= 0.2,
        Num(cpu) + " s in " + Num(wall) + " ms");

  wall = WallMs();
  cpu = CpuSeconds();
  pump.Idle(1000);
  wall = WallMs() - wall;
  cpu = CpuSeconds() - cpu;
  Figure("idle_cpu_per_wall_second", cpu / (wall / 1000.0));
  Check("Idle(1000) with nothing happening sleeps the whole time", wall >= 990 && wall < 1500,
        Num(wall) + " ms");
  Check("Idle costs no processor time", cpu / (wall / 1000.0) <= 0.05, Num(cpu) + " s");

  // A command waiting for a fourth byte while three wait must sleep, not spin.
  FarEndSends(FromText("abc"));
  SleepUntil([&] { return port.InBufferCount() >= 3; }, 2000);
  int rounds = 0;
  wall = WallMs();
  cpu = CpuSeconds();
  const uint32_t start = clock.NowMs();
  for (;;) {
    ++rounds;
    if (port.InBufferCount() >= 4) break;
    pump.DispatchPending();
    const uint32_t spent = clock.NowMs() - start;
    if (spent > 1000) break;
    pump.Idle(1001 - spent);
  }
  wall = WallMs() - wall;
  cpu = CpuSeconds() - cpu;
  Figure("command_wait_cpu_per_wall_second", cpu / (wall / 1000.0));
  Figure("command_wait_rounds", rounds);
  Check("a command's wait below its threshold sleeps", rounds <= 10 && cpu / (wall / 1000.0) <= 0.05,
        std::to_string(rounds) + " rounds, " + Num(cpu) + " s");
  port.Input();

  // Bytes arriving during the wait end it: the driver times bytes out → byte back.
  for (int i = 0; i < 20; ++i) {
    Bytes got;
    probe::Say("PING 30");
    PumpUntil(pump, [&] { return port.InBufferCount() > 0; }, 3000);
    got = port.Input();
    port.Output({0x06});
    const std::string answer = probe::Answer();
    if (!Check("ping " + std::to_string(i) + " answered", got.size() == 1 && answer == "OK",
               Hex(got) + " / " + answer)) {
      break;
    }
  }

  PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0);
  MSG msg;
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // seen, not taken
  wall = WallMs();
  pump.Idle(1000);
  wall = WallMs() - wall;
  Check("Idle ends for a message already waiting", wall < 100, Num(wall) + " ms");
  pump.DispatchPending();
  Check("DispatchPending takes it", !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));

  PostQuitMessage(3);
  pump.DispatchPending();
  Check("a quit message stays for the thread's own loop",
        PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message == WM_QUIT && msg.wParam == 3);

  // Wine leaves the queue's wake bits set after a lone PeekMessage took WM_QUIT, and the
  // next wait returns at once; a dispatch pass (ending in an empty peek) settles them, as
  // it does before every Idle of a command's wait.
  pump.DispatchPending();
  port.SetPortOpen(false);
  wall = WallMs();
  pump.Idle(200);
  wall = WallMs() - wall;
  Check("Idle on a closed port waits its time", wall >= 190 && wall < 600, Num(wall) + " ms");

  const uint32_t before = clock.NowMs();
  Sleep(50);
  const uint32_t after = clock.NowMs();
  Check("the clock counts milliseconds", after - before >= 45 && after - before < 200,
        std::to_string(after - before));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: comm_port_probe <scenario> <pty port> <missing port> <busy port>\n");
    return 2;
  }
  const std::string scenario = argv[1];
  const Ports ports{static_cast<int16_t>(std::atoi(argv[2])), static_cast<int16_t>(std::atoi(argv[3])),
                    static_cast<int16_t>(std::atoi(argv[4]))};
  const struct {
    const char* name;
    void (*run)(const Ports&);
  } scenarios[] = {{"errors", Errors}, {"resources", Resources}, {"io", InputOutput},
                   {"notify", Notifications}, {"idle", Waiting}};
  bool known = false;
  try {
    for (const auto& s : scenarios) {
      if (scenario == s.name) {
        known = true;
        s.run(ports);
      }
    }
    if (!known) Check("known scenario", false, scenario);
  } catch (const rt::RuntimeError& e) {
    Check("no unexpected run-time error", false,
          std::to_string(e.number()) + " " + e.description());
  } catch (const std::exception& e) {
    Check("no unexpected failure", false, e.what());
  }
  probe::Say("END");
  return probe::FailedChecks() == 0 ? 0 : 1;
}
