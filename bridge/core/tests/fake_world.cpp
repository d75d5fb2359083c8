#include "fake_world.h"

#include <algorithm>
#include <stdexcept>

namespace bridge::testing {

std::vector<Member> FakeMembers() {
  return {{"OpenPort1", MemberKind::kMethod}, {"Caption", MemberKind::kGet}, {"Caption", MemberKind::kPut}};
}

std::vector<std::string> FakeEvents() { return {"cardEvent"}; }

CreateOutcome FakeHost::Create(const ControlEntry& control) {
  created.push_back(control.name);
  CreateOutcome outcome;
  if (const auto fails = failing.find(control.name); fails != failing.end()) {
    outcome.hresult = fails->second;
    return outcome;
  }
  const std::uint32_t handle = next_handle_++;
  alive.push_back(handle);
  outcome.created = Created{handle, FakeMembers(), FakeEvents()};
  return outcome;
}

CallOutcome FakeHost::Call(std::uint32_t handle, MemberKind kind, const std::string& member,
                           const std::vector<Value>& args) {
  if (std::find(alive.begin(), alive.end(), handle) == alive.end())
    throw std::logic_error("called a handle the host does not hold");
  calls.push_back({handle, kind, member, args});
  ++running;
  deepest = std::max(deepest, running);
  CallOutcome outcome;
  try {
    if (on_call) outcome = on_call(calls.back());
  } catch (...) {
    --running;
    throw;
  }
  --running;
  return outcome;
}

void FakeHost::Release(std::uint32_t handle) {
  const auto found = std::find(alive.begin(), alive.end(), handle);
  if (found == alive.end()) throw std::logic_error("released a handle the host does not hold");
  alive.erase(found);
  released.push_back(handle);
  if (running > 0) ++released_while_running;
}

std::vector<nlohmann::json> World::Send(const std::string& frame) {
  const std::size_t before = out.sent.size();
  session.OnMessage(frame);
  std::vector<nlohmann::json> messages;
  for (std::size_t i = before; i < out.sent.size(); ++i) messages.push_back(nlohmann::json::parse(out.sent[i]));
  return messages;
}

nlohmann::json World::Request(const std::string& frame) {
  std::vector<nlohmann::json> messages = Send(frame);
  if (messages.size() != 1)
    throw std::logic_error(std::to_string(messages.size()) + " messages answered " + frame);
  return messages.front();
}

void World::Greet() {
  const nlohmann::json reply = Request(R"({"op":"hello","id":1,"version":1})");
  if (!reply.contains("result")) throw std::logic_error("hello refused: " + reply.dump());
}

std::uint32_t World::CreatePlover() {
  const nlohmann::json reply =
      Request(R"({"op":"create","id":)" + std::to_string(next_id_++) + R"(,"progid":"PloverOCX.Plover"})");
  if (!reply.contains("result")) throw std::logic_error("create refused: " + reply.dump());
  return reply["result"]["object"].get<std::uint32_t>();
}

std::vector<nlohmann::json> World::Sent() const {
  std::vector<nlohmann::json> messages;
  for (const std::string& text : out.sent) messages.push_back(nlohmann::json::parse(text));
  return messages;
}

}  // namespace bridge::testing
