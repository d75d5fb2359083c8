#pragma once
// The texts the bridge sends a page: replies, refusals, events and boxes, each one JSON
// object with its keys in the order PROTOCOL.md shows them. A text from a control that
// is not valid UTF-8 is sent with U+FFFD in place of the bad bytes, never thrown over.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "control_list.h"
#include "object_host.h"
#include "refusals.h"

namespace bridge::message {

// A request's id as the reply echoes it: null when the frame had no usable id.
using Id = std::optional<std::int64_t>;

// hello's reply: the protocol's version and the controls a page may create.
std::string Hello(Id id, int version, const ControlList& controls);
// create's reply: the page's number for the new object, its members and events.
std::string Created(Id id, std::uint32_t object, const bridge::Created& created);
std::string Reply(Id id, const Value& result);
std::string Reply(Id id, const Value& result, const std::vector<std::pair<std::size_t, Value>>& byref);
std::string Error(Id id, const ScriptError& error);
// The bridge's own refusal; `number` is the code's own unless given (create-failed).
std::string Refused(Id id, Refusal refusal, std::string_view description,
                    std::optional<std::int32_t> number = std::nullopt);
std::string Event(std::uint32_t object, const std::string& name, const std::vector<Value>& args);
std::string Box(std::optional<std::uint32_t> object, const std::string& text, const std::string& caption,
                const std::string& buttons, const std::string& answer);

}  // namespace bridge::message
