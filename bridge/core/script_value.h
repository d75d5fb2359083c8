#pragma once
// An argument from a page as the host receives it. A number that is an integer in the
// 32-bit range becomes a JSON integer (value_t::number_integer), any other number a
// double (value_t::number_float), so the host can map them to VT_I4 and VT_R8 by type
// alone; strings, booleans and null pass as they are. Arrays and objects are no script
// value: empty.
#include <optional>

#include "object_host.h"

namespace bridge {

std::optional<Value> ScriptArgument(const nlohmann::json& argument);

}  // namespace bridge
