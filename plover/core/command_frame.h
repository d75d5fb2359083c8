#pragma once
// A command frame for the reader: AA FF, the command byte, its data, and a check byte
// that is the XOR of every byte before it.
#include <cstdint>

#include "hex_text.h"

namespace plover {

inline constexpr uint8_t kFrameHead0 = 0xAA;
inline constexpr uint8_t kFrameHead1 = 0xFF;
inline constexpr uint8_t kReplyHead0 = 0xBB;
inline constexpr uint8_t kReplyHead1 = 0xFF;

uint8_t CheckByte(const Bytes& bytes);
Bytes BuildFrame(uint8_t command, const Bytes& data);

// A reply starts BB FF; the two bytes are always tested together.
bool IsWellHeaded(const Bytes& reply);

}  // namespace plover
