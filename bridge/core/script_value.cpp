#include "script_value.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace bridge {
namespace {

constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
constexpr double kHighest = std::numeric_limits<std::int32_t>::max();

Value FromDouble(double number) {
  // A page's 3 and 3.0 are one number to a script; only the value decides.
  if (std::isfinite(number) && std::trunc(number) == number && number >= kLowest && number <= kHighest)
    return Value(static_cast<std::int64_t>(number));
  return Value(number);
}

}  // namespace

std::optional<Value> ScriptArgument(const nlohmann::json& argument) {
  switch (argument.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::boolean:
    case nlohmann::json::value_t::string:
      return argument;
    case nlohmann::json::value_t::number_integer: {
      const std::int64_t number = argument.get<std::int64_t>();
      if (number >= std::numeric_limits<std::int32_t>::min() && number <= std::numeric_limits<std::int32_t>::max())
        return Value(number);
      return Value(static_cast<double>(number));
    }
    case nlohmann::json::value_t::number_unsigned: {
      const std::uint64_t number = argument.get<std::uint64_t>();
      if (number <= std::uint64_t(std::numeric_limits<std::int32_t>::max()))
        return Value(static_cast<std::int64_t>(number));
      return Value(static_cast<double>(number));
    }
    case nlohmann::json::value_t::number_float:
      return FromDouble(argument.get<double>());
    default:
      return std::nullopt;
  }
}

}  // namespace bridge
