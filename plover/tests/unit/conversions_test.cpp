#include "conversions.h"

#include <gtest/gtest.h>

#include <string>

#include "hex_text.h"
#include "recorders.h"
#include "text/runtime_error.h"
#include "text_iconv/iconv_code_page.h"
#include "text/utf.h"
#include "wide_text.h"

namespace plover {
namespace {

using test::RecordingMessageBox;

const text::IconvCodePage& Gbk() {
  static const text::IconvCodePage page("GBK");
  return page;
}
const text::IconvCodePage& Latin() {
  static const text::IconvCodePage page("CP1252");
  return page;
}

std::string Narrow(const std::u16string& s) { return text::Utf16ToUtf8(s); }

void ExpectFailure(const rt::ErrorKind& kind, const std::function<void()>& call) {
  try {
    call();
    ADD_FAILURE() << "expected " << kind.description;
  } catch (const rt::RuntimeError& e) {
    EXPECT_EQ(e.number(), kind.number);
    EXPECT_STREQ(e.description(), kind.description);
  }
}

TEST(DecToHex0, AtLeastTwoDigitsForBytesAndOverflowPast16Bits) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"0", u"00"},     {u"15", u"0F"},    {u"16", u"10"},    {u"255", u"FF"},
      {u"256", u"100"},  {u"4095", u"FFF"}, {u"-1", u"0FFFF"}, {u"12.5", u"0C"},
      {u"13.5", u"0E"},  {u"abc", u"00"},   {u"", u"00"},      {u"32767", u"7FFF"},
      {u"-32768", u"08000"}, {u"15.5", u"10"}, {u"&HFF", u"FF"}, {u"&HFFFF", u"0FFFF"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(DecToHex0(in), out) << Narrow(in);
  for (const char16_t* tooBig : {u"32768", u"-32769", u"1e400", u"&H10000"})
    ExpectFailure(rt::kOverflow, [&] { DecToHex0(tooBig); });
}

TEST(DecToHex0, IsHowReplyBytesAreWritten) {
  for (int b = 0; b <= 255; ++b)
    ASSERT_EQ(ReplyHex({static_cast<uint8_t>(b)}), DecToHex0(Widen(std::to_string(b)))) << b;
}

TEST(HexToDec, ReadsSixteenAndThirtyTwoBitPatterns) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"FF", u"255"},         {u"ff", u"255"},   {u"7FFF", u"32767"},
      {u"8000", u"-32768"},    {u"FFFF", u"-1"},  {u"10000", u"65536"},
      {u"FFFFFFFF", u"-1"},    {u"7FFFFFFF", u"2147483647"}, {u"80000000", u"-2147483648"},
      {u"F F", u"255"},        {u"", u"0"},       {u"&hFF", u"0"},
      {u"1G", u"1"},           {u"G1", u"0"},     {u"FF.5", u"255"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(HexToDec(in), out) << Narrow(in);
}

TEST(FunHexToStr, PairsBecomeCharactersThroughTheCodePage) {
  struct Case {
    std::u16string in;
    std::u16string out;
  };
  const Case cases[] = {
      {u"41424344", u"ABCD"},
      {u"D6D0CEC4", u"中文"},
      {u"41D6D0", u"A中"},
      {u"414", u"A"},                        // an odd last character is not a pair
      {u"", u""},
      {u"4g", std::u16string(1, u'\x04')},   // reading stops at the first non-digit
      {u"G4", std::u16string(1, u'\0')},
      {u"D6", u"\uFFFD"},                    // lead byte with nothing after it
      {u"D6D", u"\uFFFD"},                   // lead byte with a lone trailing digit
      {u"804142", u"\uFFFD" u"B"},           // a code GBK does not define
      {u"7F", u"\x7F"},
  };
  for (const Case& c : cases) EXPECT_EQ(funHexToStr(Gbk(), c.in), c.out) << Narrow(c.in);
}

TEST(FunHexToStr, SingleByteCodePageRefusesDoubleByteCodes) {
  EXPECT_EQ(funHexToStr(Latin(), u"414243"), u"ABC");
  ExpectFailure(rt::kInvalidProcedureCall, [] { funHexToStr(Latin(), u"41E9"); });
}

TEST(FunGetCharHex, TwoDigitsASingleByteFourADoubleByteNoLineBreaks) {
  struct Case {
    std::u16string in;
    std::u16string gbk;
    std::u16string latin;
  };
  const Case cases[] = {
      {u"AB", u"4142", u"4142"},
      {u"A\nB", u"4142", u"4142"},
      {u"A\r\nB", u"4142", u"4142"},
      {u"\t ", u"0920", u"0920"},              // tabs stay
      {u"中文", u"D6D0CEC4", u"3F3F"},         // 1252 substitutes '?'
      {u"\u00E9", u"A8A6", u"E9"},
      {u"", u"", u""},
      {std::u16string(1, u'\0'), u"00", u"00"},
      {std::u16string(1, u'\xD800'), u"3F", u"3F"},   // lone surrogate half
      {u"\U0001F600", u"3F3F", u"3F3F"},               // outside both code pages
  };
  for (const Case& c : cases) {
    EXPECT_EQ(funGetCharHex(Gbk(), c.in), c.gbk) << Narrow(c.in);
    EXPECT_EQ(funGetCharHex(Latin(), c.in), c.latin) << Narrow(c.in);
  }
}

TEST(FunHexToStr, RoundTripsWithFunGetCharHex) {
  const std::u16string text = u"读卡器 OK\t123";
  EXPECT_EQ(funHexToStr(Gbk(), funGetCharHex(Gbk(), text)), text);
}

struct StrToBytesCase {
  const char* name;
  std::u16string text;
  int16_t maxCount;
  int16_t last;
  Bytes bytes;
};

TEST(FunStrToBytes, StopsAtTheLimitEvenInsideADoubleByteCharacter) {
  const StrToBytesCase cases[] = {
      {"empty", u"", 32, -1, {}},
      {"short", u"AB", 32, 1, {0x41, 0x42}},
      {"line breaks dropped, tab kept", u"A\r\nB\tC", 32, 3, {0x41, 0x42, 0x09, 0x43}},
      {"only line breaks", u"\r\n\r\n", 32, -1, {}},
      {"forty characters", std::u16string(40, u'x'), 32, 31, Bytes(32, 0x78)},
      {"lead byte kept at the limit", std::u16string(31, u'a') + u"中", 32, 31,
       [] { Bytes b(31, 0x61); b.push_back(0xD6); return b; }()},
      {"double-byte inside", u"中a", 32, 2, {0xD6, 0xD0, 0x61}},
      {"no room", u"abc", 0, -1, {}},
      {"negative limit", u"abc", -5, -1, {}},
  };
  for (const StrToBytesCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes{0x99};  // stale content is replaced
    EXPECT_EQ(funStrToBytes(Gbk(), c.text, bytes, c.maxCount), c.last);
    EXPECT_EQ(bytes, c.bytes);
  }
}

TEST(FunStrToBytes, HugeTextStillStopsAtTheLimit) {
  Bytes bytes;
  EXPECT_EQ(funStrToBytes(Gbk(), std::u16string(100000, u'中'), bytes, 32), 31);
  EXPECT_EQ(bytes.size(), 32u);
}

TEST(DecToHexBytes, SignificantBytesMostSignificantFirst) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"1000", u"03E8"},     {u"255", u"FF"},   {u"256", u"0100"},
      {u"65536", u"010000"},  {u"2147483647", u"7FFFFFFF"}, {u"15", u"0F"},
      {u"0", u""},            {u"-5", u""},      {u"abc", u""},
      {u"2.5", u"02"},        {u"3.5", u"04"}};
  for (const auto& [in, out] : cases) {
    RecordingMessageBox box;
    std::u16string hex;
    EXPECT_TRUE(DecToHexBytes(box, in, hex)) << Narrow(in);
    EXPECT_EQ(hex, out) << Narrow(in);
    EXPECT_TRUE(box.shown.empty());
  }
}

TEST(DecToHexBytes, ExtendsInFrontAndReportsOverflowInABox) {
  RecordingMessageBox box;
  std::u16string hex = u"AB";
  EXPECT_TRUE(DecToHexBytes(box, u"1000", hex));
  EXPECT_EQ(hex, u"03E8AB");

  hex = u"AB";
  EXPECT_FALSE(DecToHexBytes(box, u"2147483648", hex));
  EXPECT_EQ(hex, u"AB");
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0], u"Overflow");
}

TEST(Conversions, HostileTextsNeitherCrashNorFail) {
  const std::u16string huge(100000, u'F');
  EXPECT_EQ(funHexToStr(Gbk(), std::u16string(100000, u'4')).size(), 50000u);
  EXPECT_EQ(funGetCharHex(Gbk(), huge).size(), 200000u);
  EXPECT_EQ(HexToDec(huge), u"-1");
  EXPECT_EQ(DecToHex0(u"%s%n"), u"00");
  EXPECT_EQ(funGetCharHex(Gbk(), u"%s%n"), u"2573256E");
  EXPECT_EQ(funHexToStr(Gbk(), u"%s%n"), std::u16string(2, u'\0'));
  ExpectFailure(rt::kOverflow, [&] { DecToHex0(std::u16string(400, u'9')); });
}

}  // namespace
}  // namespace plover
