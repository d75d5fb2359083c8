#include "request.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace bridge {
namespace {

using Json = nlohmann::json;

struct OperationName {
  std::string_view name;
  Operation op;
};
constexpr OperationName kOperations[] = {
    {"hello", Operation::kHello},
    {"create", Operation::kCreate},
    {"call", Operation::kCall},
    {"release", Operation::kRelease},
};

enum class FieldType { kNumber, kInteger, kString, kArray };

struct FieldRule {
  Operation op;
  std::string_view field;
  FieldType type;
  bool required;
};
// Every op has `op` and `id` besides these.
constexpr FieldRule kFields[] = {
    {Operation::kHello, "version", FieldType::kNumber, true},
    {Operation::kCreate, "progid", FieldType::kString, true},
    {Operation::kCall, "object", FieldType::kInteger, true},
    {Operation::kCall, "method", FieldType::kString, true},
    {Operation::kCall, "args", FieldType::kArray, false},
    {Operation::kCall, "kind", FieldType::kString, false},
    {Operation::kRelease, "object", FieldType::kInteger, true},
};

bool HasType(const Json& value, FieldType type) {
  switch (type) {
    case FieldType::kNumber: return value.is_number();
    case FieldType::kInteger: return value.is_number_integer();
    case FieldType::kString: return value.is_string();
    case FieldType::kArray: return value.is_array();
  }
  return false;
}

std::string_view TypeName(FieldType type) {
  switch (type) {
    case FieldType::kNumber: return "a number";
    case FieldType::kInteger: return "an integer";
    case FieldType::kString: return "a string";
    case FieldType::kArray: return "an array";
  }
  return "";
}

constexpr std::int64_t kHighestId = std::numeric_limits<std::int32_t>::max();

std::optional<std::int64_t> UsableId(const Json& frame) {
  const auto found = frame.find("id");
  if (found == frame.end()) return std::nullopt;
  if (found->is_number_unsigned()) {
    const std::uint64_t id = found->get<std::uint64_t>();
    if (id <= std::uint64_t(kHighestId)) return std::int64_t(id);
  } else if (found->is_number_integer()) {
    const std::int64_t id = found->get<std::int64_t>();
    if (id >= 0 && id <= kHighestId) return id;
  }
  return std::nullopt;
}

std::optional<Json> ParseObject(std::string_view text) {
  // Invalid UTF-8, a bad number, nesting too deep: all a parse error, not a throw.
  Json frame = Json::parse(text.begin(), text.end(), nullptr, false);
  if (frame.is_discarded() || !frame.is_object()) return std::nullopt;
  return frame;
}

ParsedRequest Refuse(std::optional<std::int64_t> id, Refusal refusal, std::string description) {
  ParsedRequest parsed;
  parsed.refusal = {id, refusal, std::move(description)};
  return parsed;
}

}  // namespace

ParsedRequest ParseRequest(std::string_view text) {
  std::optional<Json> frame = ParseObject(text);
  if (!frame) return Refuse(std::nullopt, Refusal::kBadJson, "The message is not a JSON object.");
  const std::optional<std::int64_t> id = UsableId(*frame);
  if (!id) return Refuse(std::nullopt, Refusal::kBadRequest, "The request needs an id, an integer from 0 to 2147483647.");
  const auto op = frame->find("op");
  if (op == frame->end() || !op->is_string())
    return Refuse(id, Refusal::kBadRequest, "The request needs an op, a string.");
  const std::string& name = op->get_ref<const std::string&>();
  const auto known = std::find_if(std::begin(kOperations), std::end(kOperations),
                                  [&](const OperationName& o) { return o.name == name; });
  if (known == std::end(kOperations))
    return Refuse(id, Refusal::kUnknownOp, "No operation is named \"" + name + "\".");
  ParsedRequest parsed;
  parsed.request = Request{*id, known->op, std::move(*frame)};
  return parsed;
}

std::optional<std::string> CheckFields(const Request& request) {
  const std::string_view op = NameOf(request.op);
  for (const auto& item : request.frame.items()) {
    const std::string& key = item.key();
    const Json& value = item.value();
    if (key == "op" || key == "id") continue;
    const auto rule = std::find_if(std::begin(kFields), std::end(kFields),
                                   [&](const FieldRule& r) { return r.op == request.op && r.field == key; });
    if (rule == std::end(kFields)) return "The field \"" + key + "\" is not one of " + std::string(op) + "'s.";
    if (!HasType(value, rule->type))
      return "The field \"" + key + "\" of " + std::string(op) + " must be " + std::string(TypeName(rule->type)) + ".";
  }
  for (const FieldRule& rule : kFields)
    if (rule.op == request.op && rule.required && !request.frame.contains(rule.field))
      return std::string(op) + " needs the field \"" + std::string(rule.field) + "\".";
  return std::nullopt;
}

std::optional<std::int64_t> IdOf(std::string_view text) {
  const std::optional<Json> frame = ParseObject(text);
  return frame ? UsableId(*frame) : std::nullopt;
}

std::string_view NameOf(Operation op) {
  for (const OperationName& o : kOperations)
    if (o.op == op) return o.name;
  return "";
}

}  // namespace bridge
