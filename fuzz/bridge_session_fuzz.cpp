// The bridge's session over a pretend host: the input, split at each '\n', is the frames
// one page sends. What a call does is picked by its method's name, so the fuzzer reaches
// events and boxes during calls, frames handed in while a call runs, the page going away
// under a call, and hosts that fail or throw. Checked on every input: each message sent is
// a JSON object with a type, a control is never called twice at once nor released under
// its own call, the objects limit holds, and ReleaseAll leaves no control alive.
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/session.h"
#include "fuzz_target.h"

namespace {

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

void CheckMessage(const std::string& text) {
  const nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
  Check(message.is_object() && message.contains("type"));
}

class Outbox : public bridge::Outbox {
 public:
  void Send(std::string text) override { CheckMessage(text); }
  void Close(unsigned short, const std::string&) override {}
};

class Log : public bridge::LogSink {
 public:
  void Write(const std::string& line) override { Check(line.find('\n') == std::string::npos); }
};

class Host : public bridge::ObjectHost {
 public:
  bridge::Session* session = nullptr;

  bridge::CreateOutcome Create(const bridge::ControlEntry& control) override {
    bridge::CreateOutcome outcome;
    if (control.name == "Cardlet") {
      outcome.hresult = -2147221164;
      return outcome;
    }
    alive_.push_back(next_);
    outcome.created = bridge::Created{next_++, {{"M", bridge::MemberKind::kMethod}}, {"cardEvent"}};
    return outcome;
  }

  bridge::CallOutcome Call(std::uint32_t handle, bridge::MemberKind, const std::string& member,
                           const std::vector<bridge::Value>& args) override {
    Check(running_ == 0);
    Check(std::find(alive_.begin(), alive_.end(), handle) != alive_.end());
    ++running_;
    struct Done {
      int& running;
      ~Done() { --running; }
    } done{running_};
    const std::string first = !args.empty() && args[0].is_string() ? args[0].get<std::string>() : "";
    bridge::CallOutcome outcome;
    if (member == "event") {
      session->OnEvent(handle, "cardEvent", args);
      session->OnEvent(handle + 1, first, args);
    } else if (member == "box") {
      session->OnBox(args.empty() ? 0 : handle, first, first, "OK", "OK");
    } else if (member == "raise") {
      outcome.error = bridge::ScriptError{-2146828279, first, first + "\xff"};
    } else if (member == "unknown") {
      outcome.unknown_member = true;
    } else if (member == "byref") {
      for (std::size_t i = 0; i < args.size(); ++i) outcome.byref.emplace_back(i, args[i]);
    } else if (member == "nest") {
      session->OnMessage(first);
    } else if (member == "leave") {
      session->ReleaseAll();
    } else if (member == "throw") {
      throw std::runtime_error(first);
    } else if (member == "bytes") {
      outcome.result = first + "\xc3\x28\xff";
    } else {
      outcome.result = args.empty() ? nullptr : args[0];
    }
    return outcome;
  }

  void Release(std::uint32_t handle) override {
    Check(running_ == 0);
    const auto found = std::find(alive_.begin(), alive_.end(), handle);
    Check(found != alive_.end());
    alive_.erase(found);
  }

  bool Empty() const { return alive_.empty(); }

 private:
  std::vector<std::uint32_t> alive_;
  std::uint32_t next_ = 100;
  int running_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  Host host;
  Outbox out;
  Log log;
  bridge::Limits limits;
  limits.objects = 4;
  {
    bridge::Session session(host, out, bridge::ControlList::Suite(), limits, 1, log);
    host.session = &session;
    std::size_t start = 0;
    while (start <= input.size()) {
      const std::size_t end = std::min(input.find('\n', start), input.size());
      const std::string_view frame = input.substr(start, end - start);
      CheckMessage(bridge::Session::PendingLimitReply(frame));
      session.OnMessage(frame);
      Check(session.objects() <= limits.objects);
      start = end + 1;
    }
    session.ReleaseAll();
    Check(session.objects() == 0);
    Check(host.Empty());
  }
  return 0;
}
