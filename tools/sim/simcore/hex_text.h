#pragma once
// Bytes as hex text and back, for the simulators' command lines and logs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace simcore {

// "12 34 9A": two upper-case digits a byte, separated by one blank.
std::string ToHex(const std::vector<uint8_t>& bytes);

// Reads hex digits two a byte; blanks between bytes are allowed ("12 34", "1234",
// "12 3 4" is not: a byte is two digits). Nothing when the text is not that.
std::optional<std::vector<uint8_t>> ParseHex(std::string_view text);

}  // namespace simcore
