#pragma once
// Text from outside (an Origin or Host header, a reason a library gave) as it may stand in
// one log line: printable ASCII only, anything else as \xNN, so a header cannot start a
// line of its own or hide in the terminal, and at most kMostBytes of it.
#include <cstddef>
#include <string>
#include <string_view>

namespace bridge::log {

constexpr std::size_t kMostBytes = 256;

// In double quotes, with '"' and '\' escaped too: where the text is a value.
std::string Quoted(std::string_view text);
// Without quotes: where the text is a sentence of its own.
std::string Plain(std::string_view text);

}  // namespace bridge::log
