#include "card_parameters.h"

#include <algorithm>

#include "conversions.h"
#include "text_value.h"

namespace plover {
namespace {

constexpr std::size_t kAmountDigits = 8;
constexpr std::size_t kAmountBytes = 4;
constexpr uint8_t kDisplayBlank = 0x20;

// Shown when an amount is below 0: the conversion would give no digits and the reader
// would be sent 0 in place of the number asked for.
constexpr char16_t kNegativeAmount[] = u"Invalid procedure call or argument: the amount must lie between 0 and 2147483647";

}  // namespace

uint8_t ByteOf(const std::u16string& text) { return ToByte(TextValue(text)); }

Bytes HexPairBytes(const std::u16string& text, std::size_t count) {
  Bytes bytes;
  bytes.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 2 * i;
    const std::u16string pair = at < text.size() ? text.substr(at, 2) : std::u16string();
    // Two hex digits always fit a byte.
    bytes.push_back(ToByte(TextValue(u"&h" + pair)));
  }
  return bytes;
}

std::optional<Bytes> AmountBytes(MessageBoxService& box, const std::u16string& text) {
  std::u16string hex;
  if (!DecToHexBytes(box, text, hex)) return std::nullopt;
  // DecToHexBytes gives no digits for 0 and for negatives alike; only 0 is an amount.
  if (hex.empty() && ToInt32(TextValue(text)) < 0) {
    box.ShowMessage(kNegativeAmount);
    return std::nullopt;
  }
  hex.insert(0, kAmountDigits - hex.size(), u'0');
  return HexPairBytes(hex, kAmountBytes);
}

Bytes ValueBlockImage(const Bytes& amount, uint8_t block) {
  const Bytes value{amount[3], amount[2], amount[1], amount[0]};
  Bytes image;
  image.reserve(16);
  image.insert(image.end(), value.begin(), value.end());
  for (uint8_t b : value) image.push_back(static_cast<uint8_t>(~b));
  image.insert(image.end(), value.begin(), value.end());
  const uint8_t inverse = static_cast<uint8_t>(~block);
  image.insert(image.end(), {block, inverse, block, inverse});
  return image;
}

Bytes FrameData(const text::CodePage& codePage, const Parameters& parameters,
                const std::vector<std::u16string>& arguments, const Bytes& amount) {
  Bytes data;
  for (const DataField& field : parameters.data) {
    const std::u16string& argument = arguments.at(static_cast<std::size_t>(field.argument));
    Bytes part;
    switch (field.kind) {
      case FieldKind::kByte:
        part = {ByteOf(argument)};
        break;
      case FieldKind::kHex:
        part = HexPairBytes(argument, field.length);
        break;
      case FieldKind::kAmount:
        part = amount;
        break;
      case FieldKind::kValueBlock:
        part = ValueBlockImage(amount, ByteOf(argument));
        break;
      case FieldKind::kDisplay: {
        Bytes text;
        funStrToBytes(codePage, argument, text, static_cast<int16_t>(field.length));
        part.assign(field.length, kDisplayBlank);
        std::copy(text.begin(), text.end(), part.begin());
        break;
      }
    }
    data.insert(data.end(), part.begin(), part.end());
  }
  return data;
}

}  // namespace plover
