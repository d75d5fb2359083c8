#include "text_codec.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(Utf8ToUtf16, DecodesEveryLengthOfSequence) {
  std::u16string out;
  ASSERT_TRUE(Utf8ToUtf16("A\xC3\xA9\xE5\xAE\x8B\xF0\x9F\x98\x80", out));
  EXPECT_EQ(out, u"A\u00E9\u5B8B\U0001F600");
}

TEST(Utf8ToUtf16, RejectsMalformedInput) {
  const char* const bad[] = {
      "\x80",              // continuation byte without a lead
      "\xC3",              // truncated sequence
      "\xC0\xAF",          // overlong '/'
      "\xE0\x80\xAF",      // overlong three-byte form
      "\xED\xA0\x80",      // a surrogate encoded as UTF-8
      "\xF4\x90\x80\x80",  // past U+10FFFF
      "\xFF",
  };
  for (const char* text : bad) {
    std::u16string out;
    EXPECT_FALSE(Utf8ToUtf16(text, out)) << "accepted: " << text;
  }
}

TEST(Utf16ToUtf8, RoundTripsAndReplacesLoneSurrogates) {
  EXPECT_EQ(Utf16ToUtf8(u"A\u00E9\u5B8B\U0001F600"), "A\xC3\xA9\xE5\xAE\x8B\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
}

TEST(EscapeText, KeepsPrintableAsciiAndEscapesTheRest) {
  struct Case {
    std::u16string in;
    std::string out;
  };
  const Case cases[] = {
      {u"plain text 123", "plain text 123"},
      {u"say \"hi\" \\ bye", "say \\\"hi\\\" \\\\ bye"},
      {u"tab\there\nnew", "tab\\u0009here\\u000Anew"},
      {u"\u5B8B\u4F53", "\\u5B8B\\u4F53"},
      {std::u16string(u"a\0b", 3), "a\\u0000b"},
      {u"\u007F\u00FF", "\\u007F\\u00FF"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeText(c.in), c.out);
}

TEST(EscapeBytes, KeepsCodePageBytesExact) {
  // "[Cmd]" followed by two GBK bytes, a quote and a NUL.
  const std::string bytes("[Cmd]\xC1\xAC\"\0", 9);
  EXPECT_EQ(EscapeBytes(bytes), "[Cmd]\\xC1\\xAC\\\"\\x00");
  EXPECT_EQ(HexBytes(bytes), "5B436D645DC1AC2200");
}

}  // namespace
}  // namespace host
