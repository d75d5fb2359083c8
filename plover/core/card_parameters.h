#pragma once
// How the card commands read their text parameters as bytes: numbers (block, key type,
// sector, operation) as one rounded byte, keys and block data pair by pair as hex, and
// amounts as the four bytes of a 32-bit number.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "command_profile.h"
#include "hex_text.h"
#include "services.h"
#include "text/code_page.h"

namespace plover {

// ToByte of the text's value: "3.5" is 4, "2.5" is 2; outside 0..255 raises "Overflow".
uint8_t ByteOf(const std::u16string& text);

// `count` bytes read pair by pair: byte i is the value of "&h" and characters 2i, 2i+1.
// Missing characters give 0 bytes, characters past 2*count are ignored, an odd last
// digit stands alone ("C" is 0x0C), "G5" gives 0 and "5G" 5. Never fails.
Bytes HexPairBytes(const std::u16string& text, std::size_t count);

// The amount bytes A3 A2 A1 A0 (most significant first) of the text's value rounded
// half to even. A value above 2147483647 or below 0 shows one message box and gives
// nothing; 0 is four zero bytes.
std::optional<Bytes> AmountBytes(MessageBoxService& box, const std::u16string& text);

// The 16-byte value block of `amount` (A3..A0) for block `block`: the value least
// significant byte first, its complement, the value again, then block, ~block, block,
// ~block.
Bytes ValueBlockImage(const Bytes& amount, uint8_t block);

// The data bytes of a command's frame: each field of `parameters` in order, read from
// its argument (`amount` is the amount already read). Raises the first field's failure.
Bytes FrameData(const text::CodePage& codePage, const Parameters& parameters,
                const std::vector<std::u16string>& arguments, const Bytes& amount);

}  // namespace plover
