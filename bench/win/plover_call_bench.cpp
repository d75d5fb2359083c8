// plover_call_bench.exe: the in-process side of the bridge's overhead benchmark. Creates
// PloverOCX.Plover the way the container host and the bridge do (by ProgID, through the
// shared embedding: safety questions, persistence initialised, client site, in-place
// activation in a hidden window, events advised), opens the port in polling mode and
// calls one command through IDispatch by name, as a script does, timing each call.
//
//   plover_call_bench <port> <count> <pause ms> <method> [string args...]
//
// Prints "ready" once the port is open, then per call
//   call <i> <microseconds> <result>
// and "done" after the port is closed. Exit 0 when every call returned a "1 " result,
// 1 otherwise. Between calls it waits <pause ms> with its messages dispatched, as a page
// between two clicks.
#include <windows.h>
#include <objsafe.h>
#include <ole2.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "container/embedded_control.h"
#include "container/host_window.h"
#include "container/variant.h"
#include "win/com_ptr.h"

namespace {

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::string Narrow(const VARIANT& value) {
  if (V_VT(&value) == VT_BOOL) return V_BOOL(&value) ? "true" : "false";
  if (V_VT(&value) != VT_BSTR || !V_BSTR(&value)) return "(type " + std::to_string(V_VT(&value)) + ")";
  std::string out;
  for (const wchar_t* c = V_BSTR(&value); *c; ++c) out.push_back(*c < 0x80 ? static_cast<char>(*c) : '?');
  return out;
}

class OleSession {
 public:
  OleSession() : hr_(OleInitialize(nullptr)) {}
  OleSession(const OleSession&) = delete;
  OleSession& operator=(const OleSession&) = delete;
  ~OleSession() {
    if (SUCCEEDED(hr_)) OleUninitialize();
  }
  bool ok() const { return SUCCEEDED(hr_); }

 private:
  HRESULT hr_;
};

// String arguments of one Invoke, last first as DISPPARAMS wants them.
class StringArgs {
 public:
  explicit StringArgs(const std::vector<std::string>& args) : values_(args.size()) {
    for (size_t i = 0; i < args.size(); ++i) {
      VARIANT& slot = values_[args.size() - 1 - i];
      VariantInit(&slot);
      V_VT(&slot) = VT_BSTR;
      V_BSTR(&slot) = SysAllocString(Wide(args[i]).c_str());
    }
  }
  StringArgs(const StringArgs&) = delete;
  StringArgs& operator=(const StringArgs&) = delete;
  ~StringArgs() {
    for (auto& v : values_) VariantClear(&v);
  }
  DISPPARAMS Params() {
    DISPPARAMS params{};
    params.rgvarg = values_.empty() ? nullptr : values_.data();
    params.cArgs = static_cast<UINT>(values_.size());
    return params;
  }

 private:
  std::vector<VARIANT> values_;
};

// The control as a page holds it: embedded by the container pieces the host and the
// bridge share (safety asked for, persistence initialised, site, in-place activation, an
// event sink), and called as a script engine calls it.
class HostedControl final : public container::EventHandler, public container::EmbeddingObserver {
 public:
  explicit HostedControl(container::HostWindow& window) : embedded_(window, *this, *this, L"plover_call_bench") {}

  HRESULT Create(const wchar_t* progid) {
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(progid, &clsid);
    if (SUCCEEDED(hr)) hr = embedded_.Create(clsid);
    if (SUCCEEDED(hr) && !embedded_.dispatch()) hr = E_NOINTERFACE;
    return hr;
  }

  // The member by name, then the call.
  HRESULT Call(const std::string& method, const std::vector<std::string>& args, container::Variant& result) {
    const win::ComPtr<IDispatch>& dispatch = embedded_.dispatch();
    std::wstring name = Wide(method);
    LPOLESTR names[] = {name.data()};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) return hr;
    StringArgs values(args);
    DISPPARAMS params = values.Params();
    EXCEPINFO excep{};
    UINT argError = 0;
    hr = dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result.get(), &excep,
                          &argError);
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrHelpFile);
    return hr;
  }

  // The port is used in polling mode: an event would mean the reader spoke unasked.
  void OnFired(const std::string& name, const DISPPARAMS*) override { std::printf("event %s\n", name.c_str()); }

  void OnCreated(IUnknown* control, const CLSID&) override {
    win::ComPtr<IObjectSafety> safety;
    if (FAILED(win::ComPtr<IUnknown>(control).As(IID_IObjectSafety, safety))) return;
    safety->SetInterfaceSafetyOptions(IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_CALLER,
                                      INTERFACESAFE_FOR_UNTRUSTED_CALLER);
  }
  void OnStepFailed(const char* step, HRESULT hr) override {
    std::printf("step %s failed 0x%08lX\n", step, static_cast<unsigned long>(hr));
  }

 private:
  container::EmbeddedControl embedded_;
};

// Waits `ms` milliseconds, dispatching the thread's messages as they come.
void PumpFor(DWORD ms) {
  const ULONGLONG until = GetTickCount64() + ms;
  for (ULONGLONG now = GetTickCount64(); now < until; now = GetTickCount64()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(until - now), QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

int Run(const std::string& port, int count, DWORD pause, const std::string& method,
        const std::vector<std::string>& args) {
  container::HostWindow window(false);
  HostedControl control(window);
  if (HRESULT hr = control.Create(L"PloverOCX.Plover"); FAILED(hr)) {
    std::printf("error create 0x%08lX\n", static_cast<unsigned long>(hr));
    return 1;
  }
  container::Variant opened;
  if (FAILED(control.Call("OpenPort2", {port, "9600"}, opened)) || Narrow(opened.value()) != "true") {
    std::printf("error cannot open port %s\n", port.c_str());
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  bool ok = true;
  for (int i = 0; i < count; ++i) {
    container::Variant result;
    const double start = bench::WallSeconds();
    const HRESULT hr = control.Call(method, args, result);
    const double took = bench::WallSeconds() - start;
    const std::string text = FAILED(hr) ? "failed" : Narrow(result.value());
    std::printf("call %d %lld %s\n", i, static_cast<long long>(took * 1e6), text.c_str());
    std::fflush(stdout);
    ok = ok && text.rfind("1 ", 0) == 0;
    PumpFor(pause);
  }
  container::Variant closed;
  control.Call("closePort", {}, closed);
  std::printf("done\n");
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fputs("usage: plover_call_bench <port> <count> <pause ms> <method> [string args...]\n", stderr);
    return 2;
  }
  OleSession ole;
  if (!ole.ok()) {
    std::printf("error OleInitialize\n");
    return 1;
  }
  return Run(argv[1], std::atoi(argv[2]), static_cast<DWORD>(std::atoi(argv[3])), argv[4],
             std::vector<std::string>(argv + 5, argv + argc));
}
