#include "wren_reader/card_frames.h"

#include <gtest/gtest.h>

namespace wren_sim {
namespace {

const CardId kCards[] = {
    {0x12, 0x34, 0x56, 0x78, 0x9A},
    {0x01, 0x00, 0x00, 0x01, 0x00},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0x00, 0x00, 0x00, 0x00, 0x00},
};

TEST(CardFrames, AValidFrameCarriesTheIdentifierAndTheXorOfTheSevenBytesBeforeTheCheck) {
  for (const CardId& id : kCards) {
    Bytes f = CardFrame(id);
    ASSERT_EQ(f.size(), kFrameSize);
    EXPECT_EQ(Bytes(f.begin() + 2, f.begin() + 7), Bytes(id.begin(), id.end()));
    EXPECT_EQ(f[7], XorOf(f.data(), 7));
    EXPECT_EQ(XorOf(f.data(), f.size()), 0) << "a whole valid frame XORs to zero";
  }
  EXPECT_EQ(CardFrame(kCards[0]), (Bytes{0x02, 0x05, 0x12, 0x34, 0x56, 0x78, 0x9A, 0x95}));
}

TEST(CardFrames, ABrokenFrameDiffersOnlyInItsCheckByte) {
  for (const CardId& id : kCards) {
    Bytes good = CardFrame(id);
    Bytes bad = BrokenFrame(id);
    ASSERT_EQ(bad.size(), kFrameSize);
    EXPECT_EQ(Bytes(bad.begin(), bad.begin() + 7), Bytes(good.begin(), good.begin() + 7));
    EXPECT_NE(bad[7], XorOf(bad.data(), 7));
  }
}

TEST(CardFrames, AShortFrameIsTheStartOfTheValidOne) {
  Bytes full = CardFrame(kCards[0]);
  for (size_t n = 0; n <= kFrameSize; ++n) {
    EXPECT_EQ(ShortFrame(kCards[0], n), Bytes(full.begin(), full.begin() + n)) << n;
  }
}

TEST(CardFrames, ParseCardIdTakesExactlyTenHexDigits) {
  EXPECT_EQ(ParseCardId("123456789A"), kCards[0]);
  EXPECT_EQ(ParseCardId("ffffffffff"), kCards[2]);
  for (const char* bad : {"", "123456789", "123456789AB", "123456789G", "12 34 56 78 9A",
                          "12 3456789A"}) {
    EXPECT_FALSE(ParseCardId(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace wren_sim
