// hostile.exe <mode> <ProgID> [count] [--plant] [--dll <file name>] [--wait <member>]...
//             [--member <name>] [--warmup <n>]
// The hostile-use ring's container: it creates the control the way a browser does and
// then does to it what a hostile page or container would. Every call is logged on
// standard output before it is made (one record a line, as the container host logs),
// so a crash or a hang names its call; the run ends with `summary` records and `done`.
//
//   sweep       every member through IDispatch with hostile arguments (--wait: a member
//               that waits as long as its argument says; long waits are left out)
//   persist     hostile property bags and streams, save/load round trips
//   container   odd extents, verbs, drawing, safety, interfaces, connection points
//   lifecycle   <count> create/activate/deactivate/destroy cycles, resources probed
//               before (after a warm-up) and after; --plant leaks on purpose
//   reload      <count> times: create, release, DllCanUnloadNow, CoFreeUnusedLibraries,
//               the DLL must be gone
//   repeat      --member (no arguments) called <count> times after --warmup calls, each
//               logged before it is made and then with its result and the milliseconds it
//               took (`took`); resources probed after the warm-up and at the end. What the
//               calls meet (a device's faults) is set up outside, before the run.
#include <windows.h>
#include <ole2.h>

#include <functional>
#include <string>
#include <vector>

#include "../../host/core/logged_value.h"
#include "../../host/win/control_session.h"
#include "container/host_window.h"
#include "../../host/win/log_writer.h"
#include "container/message_box_watch.h"
#include "../../host/win/box_log.h"
#include "../../host/win/resource_probe.h"
#include "win/com_ptr.h"
#include "container_attack.h"
#include "dispatch_sweep.h"
#include "persistence_attack.h"

namespace hostile {
namespace {

using host::ProbeResources;
using host::ResourceFigures;
using host::WriteRecord;

class CountingListener : public host::EventListener {
 public:
  void OnEvent(const std::string&, const std::vector<host::LoggedValue>&) override { ++events; }
  size_t events = 0;
};

void PumpPending() {
  MSG msg;
  for (int i = 0; i < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void Settle(DWORD ms) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < ms) {
    PumpPending();
    MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

struct Options {
  std::wstring mode, progid, dll;
  size_t count = 0;
  bool plant = false;
  SweepOptions sweep;
  std::string member;
  size_t warmup = 0;
};

// Creates the control as a browser does, runs `attack` on it and lets it go; the attack
// returns the fields of its summary record.
int Attack(const Options& o, const std::string& mode,
           const std::function<std::vector<std::string>(host::ControlSession&, container::HostWindow&, size_t& events)>&
               attack) {
  container::HostWindow window;
  CountingListener listener;
  host::ControlSession session(window, listener);
  if (FAILED(session.Create(host::Narrow(o.progid)))) return 3;
  std::vector<std::string> summary{"summary", mode};
  for (auto& field : attack(session, window, listener.events)) summary.push_back(std::move(field));
  Settle(200);
  session.Release();
  Settle(100);
  WriteRecord(summary);
  return 0;
}

int Sweep(const Options& o) {
  return Attack(o, "sweep", [&](host::ControlSession& session, container::HostWindow&, size_t& events) {
    win::ComPtr<IDispatch> dispatch;
    session.unknown()->QueryInterface(IID_IDispatch, dispatch.put_void());
    if (!dispatch) return std::vector<std::string>{"calls=0", "fail=no IDispatch"};
    const SweepFigures f = SweepDispatch(dispatch.get(), o.sweep, &PumpPending);
    return std::vector<std::string>{"calls=" + std::to_string(f.calls), "members=" + std::to_string(f.members),
                                    "skipped=" + std::to_string(f.skipped), "wrong=" + std::to_string(f.wrong),
                                    "events=" + std::to_string(events)};
  });
}

int Persist(const Options& o) {
  return Attack(o, "persist", [](host::ControlSession& session, container::HostWindow&, size_t&) {
    const PersistenceFigures f = AttackPersistence(session.unknown(), session.clsid());
    return std::vector<std::string>{"loads=" + std::to_string(f.loads), "wrong=" + std::to_string(f.wrong)};
  });
}

int Container(const Options& o) {
  return Attack(o, "container", [](host::ControlSession& session, container::HostWindow& window, size_t&) {
    const ContainerFigures f = AttackAsContainer(session.unknown(), session.site(), window.handle(), &PumpPending);
    return std::vector<std::string>{"calls=" + std::to_string(f.calls), "wrong=" + std::to_string(f.wrong)};
  });
}

void Plant() {
  // A deliberate leak of each kind the probe counts.
  CreateSolidBrush(RGB(1, 2, 3));
  CreateEventW(nullptr, FALSE, FALSE, nullptr);
  CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  HeapAlloc(GetProcessHeap(), 0, 16384);
}

int Lifecycle(const Options& o) {
  container::HostWindow window;
  CountingListener listener;
  const size_t warmup = 20;
  ResourceFigures start;
  for (size_t i = 0; i < warmup + o.count; ++i) {
    if (i == warmup) {
      Settle(50);
      start = ProbeResources();
      WriteRecord({"figures", "start", start.Text()});
    }
    host::ControlSession session(window, listener);
    if (FAILED(session.Create(host::Narrow(o.progid)))) return 3;
    PumpPending();
    session.Release();
    PumpPending();
    if (o.plant && i >= warmup) Plant();
  }
  Settle(200);
  const ResourceFigures end = ProbeResources();
  WriteRecord({"figures", "end", end.Text()});
  WriteRecord({"summary", "lifecycle", "cycles=" + std::to_string(o.count)});
  return 0;
}

int Reload(const Options& o) {
  container::HostWindow window;
  CountingListener listener;
  size_t unloaded = 0, can_unload = 0;
  for (size_t i = 0; i < o.count; ++i) {
    {
      host::ControlSession session(window, listener);
      if (FAILED(session.Create(host::Narrow(o.progid)))) return 3;
      session.Release();
    }
    PumpPending();
    HMODULE module = GetModuleHandleW(o.dll.c_str());
    if (!module) {
      WriteRecord({"fail", "reload", "not loaded", std::to_string(i)});
      continue;
    }
    using CanUnload = HRESULT(STDAPICALLTYPE*)();
    auto can = reinterpret_cast<CanUnload>(reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
    const HRESULT hr = can ? can() : E_NOINTERFACE;
    if (hr == S_OK) ++can_unload;
    else WriteRecord({"fail", "canunload", host::FormatHresult(hr), std::to_string(i)});
    CoFreeUnusedLibraries();
    if (!GetModuleHandleW(o.dll.c_str())) ++unloaded;
    else WriteRecord({"fail", "reload", "still loaded", std::to_string(i)});
  }
  WriteRecord({"summary", "reload", "times=" + std::to_string(o.count), "canunload=" + std::to_string(can_unload),
               "unloaded=" + std::to_string(unloaded)});
  return 0;
}

int Repeat(const Options& o) {
  container::HostWindow window;
  CountingListener listener;
  host::ControlSession session(window, listener);
  if (FAILED(session.Create(host::Narrow(o.progid)))) return 3;
  ResourceFigures start;
  for (size_t i = 0; i < o.warmup + o.count; ++i) {
    if (i == o.warmup) {
      Settle(50);
      start = ProbeResources();
      WriteRecord({"figures", "start", start.Text()});
    }
    WriteRecord({"call", o.member, std::to_string(i)});
    const DWORD begun = GetTickCount();
    session.Invoke(o.member, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {});
    WriteRecord({"took", o.member, std::to_string(GetTickCount() - begun)});
    PumpPending();
  }
  Settle(100);
  WriteRecord({"figures", "end", ProbeResources().Text()});
  session.Release();
  Settle(100);
  WriteRecord({"summary", "repeat", "calls=" + std::to_string(o.count), "events=" + std::to_string(listener.events)});
  return 0;
}

int Run(const Options& o) {
  if (o.mode == L"sweep") return Sweep(o);
  if (o.mode == L"persist") return Persist(o);
  if (o.mode == L"container") return Container(o);
  if (o.mode == L"lifecycle") return Lifecycle(o);
  if (o.mode == L"reload") return Reload(o);
  if (o.mode == L"repeat" && !o.member.empty()) return Repeat(o);
  return 2;
}

}  // namespace
}  // namespace hostile

int wmain(int argc, wchar_t** argv) {
  hostile::Options o;
  std::vector<std::wstring> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == L"--plant") o.plant = true;
    else if (args[i] == L"--dll" && i + 1 < args.size()) o.dll = args[++i];
    else if (args[i] == L"--wait" && i + 1 < args.size()) o.sweep.waits.insert(host::Narrow(args[++i]));
    else if (args[i] == L"--member" && i + 1 < args.size()) o.member = host::Narrow(args[++i]);
    else if (args[i] == L"--warmup" && i + 1 < args.size()) o.warmup = size_t(_wtoi(args[++i].c_str()));
    else if (o.mode.empty()) o.mode = args[i];
    else if (o.progid.empty()) o.progid = args[i];
    else o.count = size_t(_wtoi(args[i].c_str()));
  }
  if (o.mode.empty() || o.progid.empty()) {
    host::WriteRecord({"usage", "hostile.exe sweep|persist|container|lifecycle|reload|repeat <ProgID> [count] [--plant] [--dll name] [--member name] [--warmup n]"});
    return 2;
  }
  if (FAILED(OleInitialize(nullptr))) return 1;
  int rc;
  {
    host::BoxLog box_log;
    container::MessageBoxWatch boxes(box_log);
    rc = hostile::Run(o);
  }
  OleUninitialize();
  host::WriteRecord({rc == 0 ? "done" : "failed", std::to_string(rc)});
  return rc;
}
