#include "conversions.h"

#include <string>

#include "error_trap.h"
#include "text/hex.h"
#include "text/runtime_error.h"
#include "text_value.h"
#include "wide_text.h"

namespace plover {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsDoubleByteCodePage(const text::CodePage& codePage) {
  for (int b = 0x80; b <= 0xFF; ++b)
    if (codePage.IsLeadByte(static_cast<unsigned char>(b))) return true;
  return false;
}

// The value of "&H" followed by a piece of the text (a pair, or what is left of it).
int32_t HexPieceValue(const std::u16string& piece) { return ToInt32(TextValue(u"&H" + piece)); }

// The character whose ANSI code is the double-byte code lead*256+trail.
std::u16string CharFromDoubleByteCode(const text::CodePage& codePage, int32_t lead,
                                      int32_t trail) {
  if (!IsDoubleByteCodePage(codePage)) rt::Raise(rt::kInvalidProcedureCall);
  std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
  std::u16string wide = codePage.ToWide(bytes);
  const bool oneUnit = wide.size() == 1 && (wide[0] < 0xD800 || wide[0] > 0xDFFF);
  const bool onePair = wide.size() == 2 && wide[0] >= 0xD800 && wide[0] <= 0xDBFF &&
                       wide[1] >= 0xDC00 && wide[1] <= 0xDFFF;
  if (oneUnit || onePair) return wide;
  return std::u16string(1, kReplacement);
}

}  // namespace

int16_t AnsiCode(const text::CodePage& codePage, char16_t unit) {
  const std::string bytes = codePage.FromWide(std::u16string(1, unit));
  if (bytes.empty()) return '?';
  if (bytes.size() == 1) return static_cast<unsigned char>(bytes[0]);
  return static_cast<int16_t>(static_cast<uint16_t>(
      (static_cast<unsigned char>(bytes[0]) << 8) | static_cast<unsigned char>(bytes[1])));
}

std::u16string DecToHex0(const std::u16string& strNum) {
  const int16_t n = ToInt16(TextValue(strNum));
  return Widen(n > 15 ? Hex16(n) : "0" + Hex16(n));
}

std::u16string HexToDec(const std::u16string& decNumber) {
  // A hex reading is always a whole 32-bit number, so its decimal text has no fraction.
  const int32_t value = static_cast<int32_t>(TextValue(u"&h" + decNumber));
  return Widen(std::to_string(value));
}

std::u16string funHexToStr(const text::CodePage& codePage, const std::u16string& strData) {
  std::u16string out;
  const size_t pairs = strData.size() / 2;
  for (size_t i = 0; i < pairs; ++i) {
    const int32_t c = HexPieceValue(strData.substr(2 * i, 2));
    if (c <= 127) {
      out.push_back(static_cast<char16_t>(c));
      continue;
    }
    // A lead byte: the next pair is its trail, or, at the end, whatever is left.
    const int32_t d = HexPieceValue(strData.substr(2 * (i + 1), 2));
    if (i + 1 < pairs) ++i;
    out += CharFromDoubleByteCode(codePage, c, d);
  }
  return out;
}

std::u16string funGetCharHex(const text::CodePage& codePage, const std::u16string& strIn) {
  std::string out;
  for (char16_t unit : strIn) {
    const std::string h = Hex16(AnsiCode(codePage, unit));
    if (h == "A" || h == "D") continue;  // line feed, carriage return
    if (h.size() == 1 || h.size() == 3) out.push_back('0');
    out += h;
  }
  return Widen(out);
}

int16_t funStrToBytes(const text::CodePage& codePage, const std::u16string& text,
                      Bytes& bytes, int16_t maxCount) {
  bytes.clear();
  if (maxCount < 1) return -1;
  for (char16_t unit : text) {
    const std::string h = Hex16(AnsiCode(codePage, unit));
    if (h == "A" || h == "D") continue;  // line feed, carriage return
    // One or two digits are one byte; three split 1+2, four split 2+2 (lead first).
    const size_t split = h.size() <= 2 ? h.size() : h.size() - 2;
    for (const std::string& piece : {h.substr(0, split), h.substr(split)}) {
      if (piece.empty()) continue;
      bytes.push_back(ToByte(TextValue(u"&h" + Widen(piece))));
      if (bytes.size() == static_cast<size_t>(maxCount))
        return static_cast<int16_t>(bytes.size() - 1);
    }
  }
  return static_cast<int16_t>(static_cast<int>(bytes.size()) - 1);
}

bool DecToHexBytes(MessageBoxService& box, const std::u16string& text, std::u16string& hex) {
  return RunTrapped(box, false, [&] {
    int32_t v = ToInt32(TextValue(text));
    std::u16string front;
    while (v > 0) {
      front.insert(0, Widen(text::HexPair(static_cast<uint8_t>(v % 256))));
      v /= 256;
    }
    hex.insert(0, front);
    return true;
  });
}

}  // namespace plover
