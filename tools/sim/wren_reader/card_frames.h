#pragma once
// The frames a Wren card reader sends when a card is presented: 8 bytes, two lead bytes
// the control does not examine, the five identifier bytes, and a check byte that is the
// XOR of the seven before it.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace wren_sim {

using CardId = std::array<uint8_t, 5>;
using Bytes = std::vector<uint8_t>;

inline constexpr size_t kFrameSize = 8;
// This reader starts every frame with a start byte and the count of identifier bytes.
inline constexpr uint8_t kLeadStart = 0x02;
inline constexpr uint8_t kLeadCount = 0x05;

// The XOR of all the bytes, starting from 0.
uint8_t XorOf(const uint8_t* bytes, size_t count);

// A valid frame for the card.
Bytes CardFrame(const CardId& id);
// The same frame with a check byte that does not match.
Bytes BrokenFrame(const CardId& id);
// The valid frame of the card cut to its first `length` bytes (0..8).
Bytes ShortFrame(const CardId& id, size_t length);

// Exactly ten hex digits, e.g. "123456789A"; nothing otherwise.
std::optional<CardId> ParseCardId(std::string_view text);

}  // namespace wren_sim
