#include "hex_text.h"

namespace plover {

std::string HexByte(uint8_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  return {kDigits[value >> 4], kDigits[value & 0xF]};
}

std::u16string ReplyHex(const Bytes& bytes) {
  std::u16string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes)
    for (char c : HexByte(b)) out.push_back(static_cast<char16_t>(c));
  return out;
}

std::u16string FrameTrace(const Bytes& bytes) {
  std::u16string out;
  out.reserve(bytes.size() * 3);
  for (uint8_t b : bytes) {
    out.push_back(u' ');
    for (char c : HexByte(b)) out.push_back(static_cast<char16_t>(c));
  }
  return out;
}

}  // namespace plover
