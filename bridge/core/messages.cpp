#include "messages.h"

namespace bridge::message {
namespace {

using Json = nlohmann::ordered_json;

std::string Text(const Json& message) {
  return message.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json IdOf(Id id) { return id ? Json(*id) : Json(nullptr); }

// A value the host gave; a discarded one (no value at all) is sent as null.
Json ValueOf(const Value& value) { return value.is_discarded() ? Json(nullptr) : Json(value); }

Json Head(std::string_view type) {
  Json message = Json::object();
  message["type"] = type;
  return message;
}

}  // namespace

std::string Hello(Id id, int version, const ControlList& controls) {
  Json list = Json::array();
  for (const ControlEntry& entry : controls.entries())
    list.push_back(Json{{"name", entry.name}, {"progid", entry.progid}, {"clsid", entry.clsid}});
  Json message = Head("reply");
  message["id"] = IdOf(id);
  message["result"] = Json{{"version", version}, {"controls", std::move(list)}};
  return Text(message);
}

std::string Created(Id id, std::uint32_t object, const bridge::Created& created) {
  static constexpr std::string_view kKinds[] = {"method", "get", "put"};  // MemberKind's order
  Json members = Json::array();
  for (const Member& member : created.members)
    members.push_back(Json{{"name", member.name}, {"kind", kKinds[static_cast<int>(member.kind)]}});
  Json message = Head("reply");
  message["id"] = IdOf(id);
  message["result"] = Json{{"object", object}, {"members", std::move(members)}, {"events", created.events}};
  return Text(message);
}

std::string Reply(Id id, const Value& result) { return Reply(id, result, {}); }

std::string Reply(Id id, const Value& result, const std::vector<std::pair<std::size_t, Value>>& byref) {
  Json message = Head("reply");
  message["id"] = IdOf(id);
  message["result"] = ValueOf(result);
  if (!byref.empty()) {
    Json values = Json::object();
    for (const auto& [position, value] : byref) values[std::to_string(position)] = ValueOf(value);
    message["byref"] = std::move(values);
  }
  return Text(message);
}

std::string Error(Id id, const ScriptError& error) {
  Json message = Head("reply");
  message["id"] = IdOf(id);
  message["error"] = {{"number", error.number}, {"description", error.description}, {"source", error.source}};
  return Text(message);
}

std::string Refused(Id id, Refusal refusal, std::string_view description, std::optional<std::int32_t> number) {
  const RefusalCode& code = CodeOf(refusal);
  Json message = Head("reply");
  message["id"] = IdOf(id);
  message["error"] = {{"number", number.value_or(code.number)},
                      {"description", description},
                      {"source", kRefusalSource},
                      {"code", code.code}};
  return Text(message);
}

std::string Event(std::uint32_t object, const std::string& name, const std::vector<Value>& args) {
  Json message = Head("event");
  message["object"] = object;
  message["name"] = name;
  Json values = Json::array();
  for (const Value& arg : args) values.push_back(ValueOf(arg));
  message["args"] = std::move(values);
  return Text(message);
}

std::string Box(std::optional<std::uint32_t> object, const std::string& text, const std::string& caption,
                const std::string& buttons, const std::string& answer) {
  Json message = Head("box");
  message["object"] = object ? Json(*object) : Json(nullptr);
  message["text"] = text;
  message["caption"] = caption;
  message["buttons"] = buttons;
  message["answer"] = answer;
  return Text(message);
}

}  // namespace bridge::message
