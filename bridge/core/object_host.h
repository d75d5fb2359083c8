#pragma once
// The port through which a connection's session reaches its controls. The Windows side
// implements it on the connection's apartment thread (create, site, activate, call
// through IDispatch); unit tests and the fuzz target use a fake. Every function runs on
// the thread that runs the session and returns only when the work is done.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "control_list.h"

namespace bridge {

// A script value crossing the bridge: null, boolean, number or string. A page's
// argument that is an integer in the 32-bit range arrives as value_t::number_integer,
// any other number as value_t::number_float (script_value.h).
using Value = nlohmann::json;

// What a script sees of a failed call: number as JScript's e.number.
struct ScriptError {
  std::int32_t number = 0;
  std::string description;
  std::string source;
};

enum class MemberKind { kMethod, kGet, kPut };

struct Member {
  std::string name;
  MemberKind kind = MemberKind::kMethod;
};

// A control the host made: its handle (the host's own, never shown to a page), its
// members and the names of its events.
struct Created {
  std::uint32_t handle = 0;
  std::vector<Member> members;
  std::vector<std::string> events;
};

struct CreateOutcome {
  std::optional<Created> created;  // empty: failed with `hresult`
  std::int32_t hresult = 0;
};

struct CallOutcome {
  Value result;                                         // null when the member gives none
  std::vector<std::pair<std::size_t, Value>> byref;     // argument position, value after the call
  std::optional<ScriptError> error;                     // set: the call raised it
  bool unknown_member = false;                          // the name is not the object's
};

class ObjectHost {
 public:
  virtual ~ObjectHost() = default;
  virtual CreateOutcome Create(const ControlEntry& control) = 0;
  virtual CallOutcome Call(std::uint32_t handle, MemberKind kind, const std::string& member,
                           const std::vector<Value>& args) = 0;
  // Closes and drops the control (ports, sockets, devices closed).
  virtual void Release(std::uint32_t handle) = 0;
};

}  // namespace bridge
