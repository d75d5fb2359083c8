#include "alaw.h"

namespace alaw {
namespace {

// Largest 13-bit magnitude in each of the eight segments.
constexpr int kSegmentEnd[8] = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};

// Even bits are inverted on the line; the top bit is set for positive samples.
constexpr uint8_t kPositiveMask = 0xD5;
constexpr uint8_t kNegativeMask = 0x55;

}  // namespace

uint8_t Encode(int16_t sample) {
  int magnitude = sample >> 3;  // 13-bit signed
  uint8_t mask = kPositiveMask;
  if (magnitude < 0) {
    mask = kNegativeMask;
    magnitude = -magnitude - 1;  // -1 .. -4096 fold onto 0 .. 4095
  }
  int segment = 0;
  while (segment < 8 && magnitude > kSegmentEnd[segment]) ++segment;
  if (segment == 8) return static_cast<uint8_t>(0x7F ^ mask);  // cannot happen for 13 bits
  const int step_shift = segment < 2 ? 1 : segment;
  const int code = (segment << 4) | ((magnitude >> step_shift) & 0x0F);
  return static_cast<uint8_t>(code ^ mask);
}

int16_t Decode(uint8_t code) {
  const int value = code ^ kNegativeMask;
  int magnitude = (value & 0x0F) << 4;
  const int segment = (value & 0x70) >> 4;
  if (segment == 0) {
    magnitude += 8;
  } else {
    magnitude += 0x108;
    magnitude <<= segment - 1;
  }
  return static_cast<int16_t>((value & 0x80) ? magnitude : -magnitude);
}

std::vector<uint8_t> EncodeAll(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> codes;
  codes.reserve(samples.size());
  for (int16_t s : samples) codes.push_back(Encode(s));
  return codes;
}

std::vector<int16_t> DecodeAll(const std::vector<uint8_t>& codes) {
  std::vector<int16_t> samples;
  samples.reserve(codes.size());
  for (uint8_t c : codes) samples.push_back(Decode(c));
  return samples;
}

}  // namespace alaw
