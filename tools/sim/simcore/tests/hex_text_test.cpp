#include "simcore/hex_text.h"

#include <gtest/gtest.h>

namespace simcore {
namespace {

TEST(HexText, ToHexWritesUpperCasePairsSeparatedByBlanks) {
  EXPECT_EQ(ToHex({}), "");
  EXPECT_EQ(ToHex({0x00}), "00");
  EXPECT_EQ(ToHex({0x12, 0xAB, 0x0F, 0xFF}), "12 AB 0F FF");
}

TEST(HexText, ParseHexReadsPairsWithOrWithoutBlanks) {
  struct Case {
    const char* text;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"", {}},
      {"12", {0x12}},
      {"123456789A", {0x12, 0x34, 0x56, 0x78, 0x9A}},
      {"12 34\t56", {0x12, 0x34, 0x56}},
      {" ab Cd ", {0xAB, 0xCD}},
  };
  for (const Case& c : cases) {
    auto parsed = ParseHex(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(*parsed, c.bytes) << c.text;
  }
}

TEST(HexText, ParseHexRejectsWhatIsNotWholeBytes) {
  for (const char* text : {"1", "123", "1 2", "GG", "12x4", "0x12", "-1"}) {
    EXPECT_FALSE(ParseHex(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace simcore
