#include "text_iconv/iconv_code_page.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace text {
namespace {

TEST(IconvCodePage, GbkBothWays) {
  const IconvCodePage gbk("GBK");
  EXPECT_EQ(gbk.FromWide(u"中文A"), "\xD6\xD0\xCE\xC4" "A");
  EXPECT_EQ(gbk.ToWide("\xD6\xD0\xCE\xC4" "A"), u"中文A");
  EXPECT_EQ(gbk.FromWide(u""), "");
  EXPECT_EQ(gbk.ToWide(""), u"");
  EXPECT_EQ(gbk.FromWide(std::u16string(1, u'\0')), std::string(1, '\0'));  // NUL is kept
}

TEST(IconvCodePage, UnconvertibleCharactersBecomeOneQuestionMarkEach) {
  const IconvCodePage gbk("GBK");
  const IconvCodePage latin("CP1252");
  EXPECT_EQ(gbk.FromWide(u"a\U0001F600b"), "a?b");           // a surrogate pair is one character
  EXPECT_EQ(gbk.FromWide(std::u16string{u'a', 0xD800, u'b'}), "a?b");  // lone high half
  EXPECT_EQ(gbk.FromWide(std::u16string{0xDC00}), "?");      // lone low half
  EXPECT_EQ(gbk.FromWide(std::u16string{0xD800}), "?");      // high half at the end
  EXPECT_EQ(latin.FromWide(u"é中"), "\xE9?");
}

TEST(IconvCodePage, BytesThatFormNoCharacterBecomeReplacements) {
  const IconvCodePage gbk("GBK");
  EXPECT_EQ(gbk.ToWide("\xD6"), u"\uFFFD");                    // lead byte cut off
  EXPECT_EQ(gbk.ToWide("\xD6\xD0\xD6"), u"中\uFFFD");
  EXPECT_EQ(gbk.ToWide("\xFF" "A"), u"\uFFFD" "A");
}

TEST(IconvCodePage, LeadBytes) {
  const IconvCodePage gbk("GBK");
  const IconvCodePage latin("CP1252");
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(gbk.IsLeadByte(static_cast<unsigned char>(b)), b >= 0x81 && b <= 0xFE) << b;
    EXPECT_FALSE(latin.IsLeadByte(static_cast<unsigned char>(b))) << b;
  }
}

TEST(IconvCodePage, HugeTextsAndUnknownNames) {
  const IconvCodePage gbk("GBK");
  const std::u16string huge(100000, u'中');
  EXPECT_EQ(gbk.ToWide(gbk.FromWide(huge)), huge);
  EXPECT_THROW(IconvCodePage("NO-SUCH-CODE-PAGE"), std::invalid_argument);
}

}  // namespace
}  // namespace text
