#pragma once
// A session over fakes: a host that makes and calls pretend controls and lets a test act
// while a call runs (fire an event, open a box, hand in the next frame, go away), an
// outbox that keeps what was sent, a log that keeps its lines.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/control_list.h"
#include "core/limits.h"
#include "core/log_sink.h"
#include "core/object_host.h"
#include "core/outbox.h"
#include "core/session.h"

namespace bridge::testing {

class FakeOutbox : public Outbox {
 public:
  void Send(std::string text) override { sent.push_back(std::move(text)); }
  void Close(unsigned short code, const std::string& reason) override { closes.emplace_back(code, reason); }

  std::vector<std::string> sent;
  std::vector<std::pair<unsigned short, std::string>> closes;
};

class FakeLog : public LogSink {
 public:
  void Write(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

struct HostCall {
  std::uint32_t handle;
  MemberKind kind;
  std::string member;
  std::vector<Value> args;
};

class FakeHost : public ObjectHost {
 public:
  // Handles start far from the page's object numbers, so a mix-up shows.
  static constexpr std::uint32_t kFirstHandle = 501;

  CreateOutcome Create(const ControlEntry& control) override;
  CallOutcome Call(std::uint32_t handle, MemberKind kind, const std::string& member,
                   const std::vector<Value>& args) override;
  void Release(std::uint32_t handle) override;

  // A control's name -> the HRESULT its creation fails with.
  std::map<std::string, std::int32_t> failing;
  // What a call does and answers; the default answers null.
  std::function<CallOutcome(const HostCall&)> on_call;

  std::vector<std::string> created;     // the controls' names, in order
  std::vector<HostCall> calls;
  std::vector<std::uint32_t> released;  // handles, in order
  std::vector<std::uint32_t> alive;     // handles made and not yet released
  int running = 0;                      // calls on the stack now
  int deepest = 0;                      // most calls ever on the stack at once
  int released_while_running = 0;

 private:
  std::uint32_t next_handle_ = kFirstHandle;
};

// The members and events every pretend control has.
std::vector<Member> FakeMembers();
std::vector<std::string> FakeEvents();

struct World {
  FakeHost host;
  FakeOutbox out;
  FakeLog log;
  Limits limits;
  Session session{host, out, ControlList::Suite(), limits, 7, log};

  // Hands in a frame; the messages it caused, parsed.
  std::vector<nlohmann::json> Send(const std::string& frame);
  // As Send, for a frame that must be answered by exactly one message: that message.
  nlohmann::json Request(const std::string& frame);
  void Greet();
  // Creates a Plover and returns the page's object number.
  std::uint32_t CreatePlover();
  std::vector<nlohmann::json> Sent() const;

 private:
  int next_id_ = 1000;
};

}  // namespace bridge::testing
