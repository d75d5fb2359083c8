#include "card_frame.h"

#include <cstdio>

namespace wren {

std::string DecToHex0(uint8_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  return {kDigits[value >> 4], kDigits[value & 0x0F]};
}

bool CheckByteMatches(const std::vector<uint8_t>& frame) {
  if (frame.size() < kFrameLength) return false;
  uint8_t sum = 0;
  for (size_t i = 0; i + 1 < frame.size(); ++i) sum ^= frame[i];
  return sum == frame.back();
}

CardReading ReadCard(const std::vector<uint8_t>& frame) {
  CardReading reading{};
  for (size_t i = 2; i <= 6; ++i) reading.cardNo += DecToHex0(frame[i]);
  reading.cardNum = uint32_t(frame[3]) << 24 | uint32_t(frame[4]) << 16 |
                    uint32_t(frame[5]) << 8 | uint32_t(frame[6]);
  return reading;
}

std::string CardNumText(uint32_t cardNum) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%010lu", static_cast<unsigned long>(cardNum));
  return buffer;
}

}  // namespace wren
