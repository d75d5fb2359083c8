#include "session.h"

#include <new>

#include "log_record.h"
#include "messages.h"
#include "request.h"
#include "script_value.h"

namespace bridge {
namespace {

constexpr int kVersion = 1;
constexpr unsigned short kCloseProtocolError = 1002;
constexpr std::int32_t kFail = -2147467259;  // E_FAIL: a host that failed without saying how

struct KindName {
  std::string_view name;
  MemberKind kind;
};
constexpr KindName kKinds[] = {{"method", MemberKind::kMethod}, {"get", MemberKind::kGet}, {"put", MemberKind::kPut}};

std::optional<MemberKind> KindOf(const nlohmann::json& frame) {
  const auto kind = frame.find("kind");
  if (kind == frame.end()) return MemberKind::kMethod;
  for (const KindName& k : kKinds)
    if (k.name == kind->get_ref<const std::string&>()) return k.kind;
  return std::nullopt;
}

// Sets a value for one scope and puts the old one back, also when the scope throws.
class CallingGuard {
 public:
  CallingGuard(std::uint32_t& calling, std::uint32_t object) : calling_(calling), outer_(calling) { calling_ = object; }
  ~CallingGuard() { calling_ = outer_; }
  CallingGuard(const CallingGuard&) = delete;
  CallingGuard& operator=(const CallingGuard&) = delete;

 private:
  std::uint32_t& calling_;
  std::uint32_t outer_;
};

}  // namespace

Session::Session(ObjectHost& host, Outbox& out, const ControlList& controls, const Limits& limits,
                 std::uint64_t connection, LogSink& log)
    : host_(host), out_(out), controls_(controls), limits_(limits), connection_(connection), log_(log) {}

Session::~Session() {
  try {
    ReleaseObjects();
  } catch (...) {
  }
}

void Session::OnMessage(std::string_view text) {
  if (ended_) return;
  if (running_) {
    // A control's wait dispatched the next frame: it runs once this request is answered.
    try {
      waiting_.emplace_back(text);
    } catch (...) {
    }
    return;
  }
  running_ = true;
  Run(text);
  while (!waiting_.empty() && !ended_ && !release_waiting_) {
    const std::string next = std::move(waiting_.front());
    waiting_.pop_front();
    Run(next);
  }
  running_ = false;
  if (release_waiting_) {
    release_waiting_ = false;
    ReleaseAll();
  }
}

std::string Session::PendingLimitReply(std::string_view text) {
  return message::Refused(IdOf(text), Refusal::kLimit, "Too many requests of this page are waiting to run.");
}

void Session::Run(std::string_view text) {
  try {
    Dispatch(text);
  } catch (const std::bad_alloc&) {
    try {
      out_.Send(message::Refused(IdOf(text), Refusal::kLimit, "The bridge ran out of memory."));
    } catch (...) {
    }
  } catch (...) {
    // Nothing else throws here but a host or an outbox that broke its contract; the
    // session goes on with the next frame.
  }
}

void Session::Dispatch(std::string_view text) {
  ParsedRequest parsed = ParseRequest(text);
  if (!parsed.request) {
    out_.Send(message::Refused(parsed.refusal.id, parsed.refusal.refusal, parsed.refusal.description));
    return;
  }
  const Request& request = *parsed.request;
  const bool isHello = request.op == Operation::kHello;
  if (isHello == greeted_) {
    out_.Send(message::Refused(request.id, Refusal::kHelloFirst,
                               greeted_ ? "hello comes once only." : "The first request must be hello."));
    return;
  }
  if (const std::optional<std::string> wrong = CheckFields(request)) {
    out_.Send(message::Refused(request.id, Refusal::kBadRequest, *wrong));
    return;
  }
  switch (request.op) {
    case Operation::kHello: Hello(request); break;
    case Operation::kCreate: Create(request); break;
    case Operation::kCall: Call(request); break;
    case Operation::kRelease: Release(request); break;
  }
}

void Session::Hello(const Request& request) {
  if (request.frame.at("version") != kVersion) {
    out_.Send(message::Refused(request.id, Refusal::kVersion, "The bridge speaks version 1 of the protocol only."));
    ended_ = true;
    out_.Close(kCloseProtocolError, "unsupported protocol version");
    return;
  }
  greeted_ = true;
  out_.Send(message::Hello(request.id, kVersion, controls_));
}

void Session::Create(const Request& request) {
  const std::string& name = request.frame.at("progid").get_ref<const std::string&>();
  const std::optional<ControlEntry> control = controls_.Find(name);
  if (!control) {
    out_.Send(message::Refused(request.id, Refusal::kNotAllowed,
                               "\"" + name + "\" is not one of the controls the bridge serves."));
    return;
  }
  if (objects_.size() >= limits_.objects) {
    out_.Send(message::Refused(request.id, Refusal::kLimit,
                               "A page may hold " + std::to_string(limits_.objects) + " objects at most."));
    return;
  }
  const CreateOutcome outcome = host_.Create(*control);
  if (!outcome.created) {
    const std::int32_t hresult = outcome.hresult != 0 ? outcome.hresult : kFail;
    log_.Write(log::CreateFailed(connection_, control->progid, hresult));
    out_.Send(message::Refused(request.id, Refusal::kCreateFailed,
                               control->progid + " could not be created.", hresult));
    return;
  }
  const std::uint32_t object = next_object_++;
  objects_.emplace(object, outcome.created->handle);
  log_.Write(log::Created(connection_, object, control->progid));
  out_.Send(message::Created(request.id, object, *outcome.created));
}

void Session::Call(const Request& request) {
  const std::optional<MemberKind> kind = KindOf(request.frame);
  if (!kind) {
    out_.Send(message::Refused(request.id, Refusal::kBadRequest,
                               "The field \"kind\" of call must be \"method\", \"get\" or \"put\"."));
    return;
  }
  const nlohmann::json& objectField = request.frame.at("object");
  const std::optional<std::uint32_t> handle = HandleOf(objectField);
  if (!handle) {
    out_.Send(message::Refused(request.id, Refusal::kUnknownObject, "This page has no object " + objectField.dump() + "."));
    return;
  }
  std::vector<Value> args;
  if (const auto given = request.frame.find("args"); given != request.frame.end()) {
    for (const nlohmann::json& arg : *given) {
      std::optional<Value> value = ScriptArgument(arg);
      if (!value) {
        out_.Send(message::Refused(request.id, Refusal::kBadArgument,
                                   "Argument " + std::to_string(args.size()) +
                                       " is an array or an object; a control takes strings, numbers, booleans and null."));
        return;
      }
      args.push_back(std::move(*value));
    }
  }
  const std::string& method = request.frame.at("method").get_ref<const std::string&>();
  const std::uint32_t object = objectField.get<std::uint32_t>();

  CallOutcome outcome;
  {
    // A box the control opens during the call names this object.
    const CallingGuard guard(calling_, object);
    outcome = host_.Call(*handle, *kind, method, args);
  }

  if (outcome.unknown_member) {
    out_.Send(message::Refused(request.id, Refusal::kUnknownMember, "The object has no member \"" + method + "\"."));
  } else if (outcome.error) {
    out_.Send(message::Error(request.id, *outcome.error));
  } else {
    out_.Send(message::Reply(request.id, outcome.result, outcome.byref));
  }
}

void Session::Release(const Request& request) {
  const nlohmann::json& objectField = request.frame.at("object");
  const std::optional<std::uint32_t> handle = HandleOf(objectField);
  if (!handle) {
    out_.Send(message::Refused(request.id, Refusal::kUnknownObject, "This page has no object " + objectField.dump() + "."));
    return;
  }
  const std::uint32_t object = objectField.get<std::uint32_t>();
  // Forgotten first: what the control fires while it closes no longer reaches the page.
  objects_.erase(object);
  host_.Release(*handle);
  log_.Write(log::Released(connection_, object));
  out_.Send(message::Reply(request.id, nullptr));
}

void Session::OnEvent(std::uint32_t handle, const std::string& name, const std::vector<Value>& args) {
  if (ended_) return;
  try {
    if (const std::optional<std::uint32_t> object = ObjectOf(handle)) out_.Send(message::Event(*object, name, args));
  } catch (...) {
  }
}

void Session::OnBox(std::uint32_t handle, const std::string& text, const std::string& caption,
                    const std::string& buttons, const std::string& answer) {
  if (ended_) return;
  try {
    std::optional<std::uint32_t> object = handle != 0 ? ObjectOf(handle) : std::nullopt;
    if (!object && calling_ != 0) object = calling_;
    out_.Send(message::Box(object, text, caption, buttons, answer));
  } catch (...) {
  }
}

void Session::ReleaseAll() {
  if (running_) {
    // Not under a control's own call: once the running request has been answered.
    release_waiting_ = true;
    return;
  }
  ended_ = true;
  waiting_.clear();
  try {
    ReleaseObjects();
  } catch (...) {
  }
}

void Session::ReleaseObjects() {
  // Object numbers only grow, so the map's order is the order they were made.
  while (!objects_.empty()) {
    const auto [object, handle] = *objects_.begin();
    objects_.erase(objects_.begin());
    try {
      host_.Release(handle);
    } catch (...) {
    }
    log_.Write(log::Released(connection_, object));
  }
}

std::optional<std::uint32_t> Session::HandleOf(const nlohmann::json& object) const {
  if (!object.is_number_unsigned()) return std::nullopt;  // negative numbers name nothing
  const std::uint64_t number = object.get<std::uint64_t>();
  if (number > UINT32_MAX) return std::nullopt;
  const auto found = objects_.find(std::uint32_t(number));
  if (found == objects_.end()) return std::nullopt;
  return found->second;
}

std::optional<std::uint32_t> Session::ObjectOf(std::uint32_t handle) const {
  for (const auto& [object, known] : objects_)
    if (known == handle) return object;
  return std::nullopt;
}

}  // namespace bridge
