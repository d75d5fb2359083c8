#pragma once
// G.711 A-law: 16-bit linear samples to 8-bit codes and back. The simulator encodes its
// tone with it; tests decode what a sound device played and compare.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace alaw {

// The A-law code of a 16-bit sample (its top 13 bits are what A-law keeps).
uint8_t Encode(int16_t sample);
// The 16-bit reconstruction of a code: the middle of its quantisation interval.
int16_t Decode(uint8_t code);

std::vector<uint8_t> EncodeAll(const std::vector<int16_t>& samples);
std::vector<int16_t> DecodeAll(const std::vector<uint8_t>& codes);

}  // namespace alaw
