#pragma once
// Runs a parsed script against one control at a time: each command in order, event
// handlers inside the events that trigger them, waits that dispatch messages.
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../core/script.h"
#include "control_session.h"
#include "event_listener.h"
#include "container/host_window.h"

namespace host {

// Exit codes: the script ran to its end, a script error, the control could not be created.
inline constexpr int kExitDone = 0;
inline constexpr int kExitScriptError = 2;
inline constexpr int kExitCreateFailed = 3;

class ScriptRunner final : public EventListener {
 public:
  explicit ScriptRunner(const Script& script) : script_(script) {}
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;
  ~ScriptRunner() override;

  // Returns the exit code.
  int Run();

  void OnEvent(const std::string& name, const std::vector<LoggedValue>& args) override;

 private:
  using Handler = void (ScriptRunner::*)(const Command&);
  struct OpHandler {
    Op op;
    Handler handler;
  };
  static const OpHandler kHandlers[];

  void Execute(const Command& command);
  void Stop(int exit_code);
  void ScriptFault(const Command& command, const std::string& reason);
  ControlSession& RequireControl(const Command& command);
  bool Stopped() const { return exit_code_ >= 0; }
  // Drops the controls released while their own event was on the stack, once it is not.
  void DropDeferred();

  void DoCreate(const Command& command);
  void DoCall(const Command& command);
  void DoCallMethod(const Command& command);
  void DoGet(const Command& command);
  void DoPut(const Command& command);
  void DoOn(const Command& command);
  void DoPump(const Command& command);
  void DoWait(const Command& command);
  void DoSignal(const Command& command);
  void DoWaitFile(const Command& command);
  void DoRelease(const Command& command);
  void DoDrop(const Command& command);
  void DoAfter(const Command& command);
  // Runs an event's handlers or a timer's command (a copy: a handler may register more).
  void RunHandlers(std::vector<const Command*> commands);
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD);
  void DoCanUnload(const Command& command);
  void DoFreeUnused(const Command& command);
  void DoDraw(const Command& command);
  void DoExtent(const Command& command);
  void DoSave(const Command& command);
  void DoLoad(const Command& command);
  void DoEcho(const Command& command);
  void DoResources(const Command& command);

  const Script& script_;
  container::HostWindow window_;
  std::unique_ptr<ControlSession> session_;
  std::vector<win::ComPtr<IUnknown>> deferred_;
  std::map<std::string, std::vector<const Command*>> handlers_;  // by lower-case event name
  std::map<std::string, int64_t> fired_;  // events since the control was created
  std::map<UINT_PTR, const Command*> timers_;  // `after` commands still to run, by timer
  int event_depth_ = 0;
  int exit_code_ = -1;  // set once the script must stop
};

}  // namespace host
