#include "script_runner.h"

#include <algorithm>
#include <cctype>

#include "../core/logged_value.h"
#include "log_writer.h"
#include "message_pump.h"
#include "resource_probe.h"

namespace host {
namespace {

// Thrown to unwind the command that ended the script; never leaves the runner.
struct ScriptStop {};

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// How often `waitfile` looks for its file; nothing announces a file by a message.
constexpr DWORD kFilePollMs = 20;

// The runner of the thread's `after` timers (a thread timer's procedure gets no context;
// the host runs one script at a time).
ScriptRunner* g_timerRunner = nullptr;

}  // namespace

const ScriptRunner::OpHandler ScriptRunner::kHandlers[] = {
    {Op::Create, &ScriptRunner::DoCreate},         {Op::Call, &ScriptRunner::DoCall},
    {Op::CreateEnumerating, &ScriptRunner::DoCreate},
    {Op::CallMethod, &ScriptRunner::DoCallMethod}, {Op::Get, &ScriptRunner::DoGet},
    {Op::Put, &ScriptRunner::DoPut},               {Op::On, &ScriptRunner::DoOn},
    {Op::Pump, &ScriptRunner::DoPump},             {Op::Wait, &ScriptRunner::DoWait},
    {Op::Signal, &ScriptRunner::DoSignal},         {Op::WaitFile, &ScriptRunner::DoWaitFile},
    {Op::Release, &ScriptRunner::DoRelease},       {Op::CanUnload, &ScriptRunner::DoCanUnload},
    {Op::Drop, &ScriptRunner::DoDrop},             {Op::After, &ScriptRunner::DoAfter},
    {Op::FreeUnused, &ScriptRunner::DoFreeUnused}, {Op::Draw, &ScriptRunner::DoDraw},
    {Op::Extent, &ScriptRunner::DoExtent},         {Op::Save, &ScriptRunner::DoSave},
    {Op::Load, &ScriptRunner::DoLoad},             {Op::Echo, &ScriptRunner::DoEcho},
    {Op::Resources, &ScriptRunner::DoResources},
};

ScriptRunner::~ScriptRunner() {
  for (const auto& timer : timers_) KillTimer(nullptr, timer.first);
  timers_.clear();
  if (g_timerRunner == this) g_timerRunner = nullptr;
  // A script that stopped early still lets its control go the orderly way.
  if (session_) session_->Release();
  session_.reset();
  deferred_.clear();
}

int ScriptRunner::Run() {
  for (const Command& command : script_.commands) {
    try {
      Execute(command);
    } catch (const ScriptStop&) {
    }
    DropDeferred();
    if (Stopped()) return exit_code_;
  }
  if (session_ && session_->alive()) {
    deferred_.push_back(session_->Release());
    DropDeferred();
  }
  WriteRecord({"done"});
  return kExitDone;
}

void ScriptRunner::Execute(const Command& command) {
  if (Stopped()) throw ScriptStop{};
  for (const auto& entry : kHandlers) {
    if (entry.op == command.op) {
      (this->*entry.handler)(command);
      return;
    }
  }
}

void ScriptRunner::Stop(int exit_code) {
  if (!Stopped()) exit_code_ = exit_code;
  throw ScriptStop{};
}

void ScriptRunner::ScriptFault(const Command& command, const std::string& reason) {
  WriteRecord({"scripterror", std::to_string(command.line), reason});
  Stop(kExitScriptError);
}

ControlSession& ScriptRunner::RequireControl(const Command& command) {
  if (!session_ || !session_->alive()) {
    ScriptFault(command, std::string(OpName(command.op)) + " needs a control: create one first");
  }
  return *session_;
}

void ScriptRunner::DropDeferred() {
  if (event_depth_ == 0) deferred_.clear();
}

void ScriptRunner::OnEvent(const std::string& name, const std::vector<LoggedValue>& args) {
  std::vector<std::string> record{"event", name};
  for (const auto& arg : args) record.push_back(FormatValue(arg));
  WriteRecord(record);
  const std::string key = Lower(name);
  ++fired_[key];
  const auto found = handlers_.find(key);
  if (found == handlers_.end() || Stopped()) return;
  // A copy: a handler may register further handlers for this same event.
  RunHandlers(found->second);
}

void ScriptRunner::RunHandlers(std::vector<const Command*> commands) {
  ++event_depth_;
  for (const Command* command : commands) {
    try {
      Execute(*command);
    } catch (const ScriptStop&) {
      break;  // the top-level loop sees Stopped() once the control's call returns
    }
  }
  --event_depth_;
}

void ScriptRunner::DoCreate(const Command& command) {
  if (session_ && session_->alive()) {
    ScriptFault(command, "a control is already created: release it first");
  }
  if (event_depth_ > 0) {
    // The control that fired the event is still on the stack; its session must stay.
    ScriptFault(command, "create cannot run inside an event handler");
  }
  fired_.clear();
  session_ = std::make_unique<ControlSession>(window_, *this);
  const auto events = command.op == Op::CreateEnumerating ? ControlSession::Events::kEnumerated
                                                          : ControlSession::Events::kDefaultSource;
  if (FAILED(session_->Create(command.name, events))) {
    session_.reset();
    Stop(kExitCreateFailed);
  }
}

void ScriptRunner::DoCall(const Command& command) {
  RequireControl(command).Invoke(command.name, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                                 command.args);
}

void ScriptRunner::DoCallMethod(const Command& command) {
  RequireControl(command).Invoke(command.name, DISPATCH_METHOD, command.args);
}

void ScriptRunner::DoGet(const Command& command) {
  RequireControl(command).Invoke(command.name, DISPATCH_PROPERTYGET, command.args);
}

void ScriptRunner::DoPut(const Command& command) {
  RequireControl(command).Invoke(command.name, DISPATCH_PROPERTYPUT, command.args);
}

void ScriptRunner::DoOn(const Command& command) {
  if (command.handler) handlers_[Lower(command.name)].push_back(command.handler.get());
}

void ScriptRunner::DoPump(const Command& command) {
  PumpUntil(static_cast<DWORD>(command.milliseconds), [this] {
    DropDeferred();
    return Stopped();
  });
  if (Stopped()) throw ScriptStop{};
}

void ScriptRunner::DoWait(const Command& command) {
  const std::string key = Lower(command.name);
  const bool reached = PumpUntil(static_cast<DWORD>(command.milliseconds), [&] {
    DropDeferred();
    return Stopped() || fired_[key] >= command.count;
  });
  if (Stopped()) throw ScriptStop{};
  if (!reached) WriteRecord({"timeout", command.name});
}

void ScriptRunner::DoSignal(const Command& command) { WriteRecord({"signal", command.name}); }

void ScriptRunner::DoWaitFile(const Command& command) {
  const std::wstring path = Widen(command.name);
  const bool found = PumpUntil(
      static_cast<DWORD>(command.milliseconds),
      [&] {
        DropDeferred();
        return Stopped() || GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
      },
      kFilePollMs);
  if (Stopped()) throw ScriptStop{};
  if (!found) WriteRecord({"timeout", command.name});
}

void ScriptRunner::DoRelease(const Command& command) {
  deferred_.push_back(RequireControl(command).Release());
}

void ScriptRunner::DoDrop(const Command& command) {
  // No deferral: whatever of the control is still on the stack must keep itself alive.
  RequireControl(command).Release();
}

void ScriptRunner::DoAfter(const Command& command) {
  const UINT_PTR id = SetTimer(nullptr, 0, static_cast<UINT>(command.milliseconds), &ScriptRunner::OnTimer);
  if (id == 0) {
    WriteRecord({"fail", "after", FormatHresult(HRESULT_FROM_WIN32(GetLastError()))});
    return;
  }
  g_timerRunner = this;
  timers_[id] = command.handler.get();
}

void CALLBACK ScriptRunner::OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  ScriptRunner* runner = g_timerRunner;
  if (!runner) return;
  const auto found = runner->timers_.find(id);
  if (found == runner->timers_.end()) return;
  const Command* command = found->second;
  runner->timers_.erase(found);
  if (runner->Stopped()) return;
  WriteRecord({"timer", OpName(command->op)});
  runner->RunHandlers({command});
}

void ScriptRunner::DoCanUnload(const Command& command) {
  const HMODULE module = GetModuleHandleW(Widen(command.name).c_str());
  using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();
  const auto can_unload = module ? reinterpret_cast<CanUnloadNow>(reinterpret_cast<void*>(
                                       GetProcAddress(module, "DllCanUnloadNow")))
                                 : nullptr;
  if (!can_unload) {
    WriteRecord({"fail", "canunload", FormatHresult(HRESULT_FROM_WIN32(GetLastError()))});
    return;
  }
  WriteRecord({"canunload", FormatHresult(can_unload())});
}

void ScriptRunner::DoFreeUnused(const Command&) { CoFreeUnusedLibraries(); }

void ScriptRunner::DoDraw(const Command& command) {
  RequireControl(command).Draw(Widen(command.name));
}

void ScriptRunner::DoExtent(const Command& command) { RequireControl(command).LogExtent(); }

void ScriptRunner::DoSave(const Command& command) { RequireControl(command).Save(); }

void ScriptRunner::DoLoad(const Command& command) {
  RequireControl(command).Load(command.properties);
}

void ScriptRunner::DoEcho(const Command& command) { WriteRecord({"echo", command.text}); }

void ScriptRunner::DoResources(const Command&) { WriteRecord({"resources", ProbeResources().Text()}); }

}  // namespace host
