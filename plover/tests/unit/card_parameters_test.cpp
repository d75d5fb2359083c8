#include "card_parameters.h"

#include <gtest/gtest.h>

#include "recorders.h"
#include "text/runtime_error.h"
#include "text/utf.h"

namespace plover {
namespace {

std::string Narrow(const std::u16string& s) { return text::Utf16ToUtf8(s); }

TEST(HexPairBytes, ReadsPairByPair) {
  struct Case {
    std::u16string text;
    size_t count;
    Bytes bytes;
  };
  const Case cases[] = {
      {u"FFFFFFFFFFFF", 6, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {u"a0B1c2D3e4F5", 6, {0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5}},
      {u"A0A1A2A3A4", 6, {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0x00}},        // short: zero bytes at the end
      {u"A0A1A2A3A4A5A", 6, {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5}},     // long: cut
      {u"0102C", 3, {0x01, 0x02, 0x0C}},                               // odd last digit alone
      {u"G55G", 2, {0x00, 0x05}},                                      // reading stops at a non-digit
      {u"F 1\t", 2, {0x0F, 0x01}},                                     // blanks and tabs are skipped
      {u"", 4, {0x00, 0x00, 0x00, 0x00}},
      {u"&h12", 2, {0x00, 0x12}},                                      // "&h&h" reads nothing
  };
  for (const Case& c : cases) EXPECT_EQ(HexPairBytes(c.text, c.count), c.bytes) << Narrow(c.text);
  const std::u16string data31 = u"000102030405060708090A0B0C0D0EC";
  EXPECT_EQ(HexPairBytes(data31, 16).back(), 0x0C);
}

TEST(AmountBytes, FourBytesMostSignificantFirst) {
  struct Case {
    std::u16string text;
    Bytes bytes;
  };
  const Case cases[] = {
      {u"1000", {0x00, 0x00, 0x03, 0xE8}},
      {u"0", {0x00, 0x00, 0x00, 0x00}},
      {u"abc", {0x00, 0x00, 0x00, 0x00}},
      {u"2147483647", {0x7F, 0xFF, 0xFF, 0xFF}},
      {u"16777216", {0x01, 0x00, 0x00, 0x00}},
      {u"2.5", {0x00, 0x00, 0x00, 0x02}},  // half to even
      {u"3.5", {0x00, 0x00, 0x00, 0x04}},
      {u"-0.5", {0x00, 0x00, 0x00, 0x00}},
  };
  test::RecordingMessageBox box;
  for (const Case& c : cases) EXPECT_EQ(AmountBytes(box, c.text), c.bytes) << Narrow(c.text);
  EXPECT_TRUE(box.shown.empty());
}

TEST(AmountBytes, OutOfRangeAndNegativeAreRefusedWithOneBox) {
  const std::pair<std::u16string, std::string> cases[] = {
      {u"2147483648", "Overflow"},
      {u"1e20", "Overflow"},
      {u"-2147483649", "Overflow"},
      {u"-1", "Invalid procedure call or argument: the amount must lie between 0 and 2147483647"},
      {u"-2147483648", "Invalid procedure call or argument: the amount must lie between 0 and 2147483647"},
  };
  for (const auto& [in, shown] : cases) {
    test::RecordingMessageBox box;
    EXPECT_EQ(AmountBytes(box, in), std::nullopt) << Narrow(in);
    ASSERT_EQ(box.shown.size(), 1u) << Narrow(in);
    EXPECT_EQ(Narrow(box.shown[0]), shown);
  }
}

TEST(ValueBlockImage, ValueComplementValueAndAddressBytes) {
  struct Case {
    Bytes amount;
    uint8_t block;
    Bytes image;
  };
  const Case cases[] = {
      {{0x00, 0x00, 0x03, 0xE8}, 5,
       {0xE8, 0x03, 0x00, 0x00, 0x17, 0xFC, 0xFF, 0xFF, 0xE8, 0x03, 0x00, 0x00, 0x05, 0xFA, 0x05, 0xFA}},
      {{0x00, 0x00, 0x00, 0x00}, 4,
       {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x04, 0xFB, 0x04, 0xFB}},
      {{0x7F, 0xFF, 0xFF, 0xFF}, 255,
       {0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x00, 0xFF, 0x00}},
  };
  for (const Case& c : cases) EXPECT_EQ(ValueBlockImage(c.amount, c.block), c.image);
}

TEST(ByteOf, RoundsHalfToEvenAndRefusesWhatDoesNotFit) {
  EXPECT_EQ(ByteOf(u"3.5"), 4);
  EXPECT_EQ(ByteOf(u"2.5"), 2);
  EXPECT_EQ(ByteOf(u"255.4"), 255);
  EXPECT_THROW(ByteOf(u"255.6"), rt::RuntimeError);
  EXPECT_THROW(ByteOf(u"-1"), rt::RuntimeError);
}

}  // namespace
}  // namespace plover
