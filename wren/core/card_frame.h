#pragma once
// The card frame the card-number reader sends when a card is presented: two bytes
// nobody examines, the five identifier bytes (positions 2 to 6), and a check byte that
// is the XOR of every byte before it. When more bytes were waiting, the whole read is
// one frame and its last byte is the check byte.
#include <cstdint>
#include <string>
#include <vector>

namespace wren {

inline constexpr size_t kFrameLength = 8;

// Two upper-case hexadecimal digits of a byte: 0 -> "00", 10 -> "0A", 255 -> "FF".
std::string DecToHex0(uint8_t value);

struct CardReading {
  std::string cardNo;  // positions 2..6 as ten hexadecimal digits
  uint32_t cardNum;    // positions 3..6, most significant byte first
};

// True when the last byte is the XOR of all the bytes before it. Needs at least
// positions 0 to 6 and a check byte.
bool CheckByteMatches(const std::vector<uint8_t>& frame);

// The card held by a frame that passed its check.
CardReading ReadCard(const std::vector<uint8_t>& frame);

// The card number in decimal, padded on the left with "0" to ten digits.
std::string CardNumText(uint32_t cardNum);

}  // namespace wren
