// The text conversions through IDispatch as a page calls them, on the two ANSI code
// pages the control meets: 1252 (single-byte rules) and 936 (double-byte characters).
#include <map>

#include "plover_bed.h"

namespace plover_it {
namespace {

struct Case {
  const char* method;
  std::string argument;  // a script token
  std::string outcome;   // as Results() writes it
};

const char kOverflow[] = "error 0x800A0006 \"Overflow\"";
const char kInvalidCall[] = "error 0x800A0005 \"Invalid procedure call or argument\"";

class PloverConversions : public PloverTest {
 protected:
  void Check(const std::vector<Case>& cases, const std::string& lang) {
    HostScript script{"create PloverOCX.Plover"};
    for (const Case& c : cases) script.Add(CallLine(c.method, {c.argument}));
    script.Add("release");
    testbed::HostRun run = RunScript(script, Locale(lang));
    // Calls of one method come back in order; match them up per method.
    std::map<std::string, std::vector<std::string>> results;
    std::map<std::string, size_t> next;
    for (const Case& c : cases) {
      if (!results.count(c.method)) results[c.method] = Results(run.log, c.method);
      const auto& got = results[c.method];
      const size_t i = next[c.method]++;
      ASSERT_LT(i, got.size()) << c.method << " " << c.argument << " has no outcome\n" << run.log.Text();
      EXPECT_EQ(got[i], c.outcome) << c.method << " " << c.argument << " (" << lang << ")";
    }
    EXPECT_EQ(run.log.Count("msgbox"), 0u) << "the conversions show no box\n" << run.log.Text();
  }
};

TEST_P(PloverConversions, NumberRulesGiveTheTablesResultsAndOverflowGoesToTheCaller) {
  const std::vector<Case> cases = {
      {"DecToHex0", Quoted("0"), Bstr("00")},       {"DecToHex0", Quoted("15"), Bstr("0F")},
      {"DecToHex0", Quoted("16"), Bstr("10")},      {"DecToHex0", Quoted("255"), Bstr("FF")},
      {"DecToHex0", Quoted("256"), Bstr("100")},    {"DecToHex0", Quoted("4095"), Bstr("FFF")},
      {"DecToHex0", Quoted("-1"), Bstr("0FFFF")},   {"DecToHex0", Quoted("12.5"), Bstr("0C")},
      {"DecToHex0", Quoted("13.5"), Bstr("0E")},    {"DecToHex0", Quoted("abc"), Bstr("00")},
      {"DecToHex0", Quoted("32767"), Bstr("7FFF")}, {"DecToHex0", Quoted("-32768"), Bstr("08000")},
      {"DecToHex0", Quoted("&HFF"), Bstr("FF")},    {"DecToHex0", Quoted(" 1 6 "), Bstr("10")},
      {"DecToHex0", Quoted("32768"), kOverflow},    {"DecToHex0", Quoted("-32769"), kOverflow},
      {"DecToHex0", Quoted("32767.5"), kOverflow},  {"DecToHex0", Quoted("1E5"), kOverflow},
      // A number where the method takes a string: the dispatch layer turns it into text.
      {"DecToHex0", "i4:200", Bstr("C8")},
      {"HexToDec", Quoted("FF"), Bstr("255")},      {"HexToDec", Quoted("ff"), Bstr("255")},
      {"HexToDec", Quoted("7FFF"), Bstr("32767")},  {"HexToDec", Quoted("8000"), Bstr("-32768")},
      {"HexToDec", Quoted("FFFF"), Bstr("-1")},     {"HexToDec", Quoted("10000"), Bstr("65536")},
      {"HexToDec", Quoted("FFFFFFFF"), Bstr("-1")}, {"HexToDec", Quoted("7FFFFFFF"), Bstr("2147483647")},
      {"HexToDec", Quoted("F F"), Bstr("255")},     {"HexToDec", Quoted(""), Bstr("0")},
      {"HexToDec", Quoted("&hFF"), Bstr("0")},      {"HexToDec", Quoted("1G"), Bstr("1")},
  };
  Check(cases, "en_US.UTF-8");
}

TEST_P(PloverConversions, SingleByteCodePageKeepsOneByteACharacterAndRefusesDoubleByteCodes) {
  const std::vector<Case> cases = {
      {"funHexToStr", Quoted("41424344"), Bstr("ABCD")},
      {"funHexToStr", Quoted("414"), Bstr("A")},  // the last single digit is no pair
      {"funHexToStr", Quoted("7F41"), Bstr(u"\u007FA")},
      {"funHexToStr", Quoted("4G"), Bstr(u"\u0004")},         // the hex beginning of the pair
      {"funHexToStr", Quoted("ZZ41"), Bstr(std::u16string(u"\0A", 2))},  // not hex: the NUL character
      {"funHexToStr", Quoted(""), Bstr("")},
      {"funHexToStr", Quoted("E9"), kInvalidCall},  // above 7F wants a trail byte: no such code here
      {"funHexToStr", Quoted("D6D0CEC4"), kInvalidCall},
      {"funGetCharHex", Quoted("AB"), Bstr("4142")},
      {"funGetCharHex", Quoted(u"A\nB"), Bstr("4142")},
      {"funGetCharHex", Quoted(u"A\r\nB\r"), Bstr("4142")},
      {"funGetCharHex", Quoted(u"\t"), Bstr("09")},
      {"funGetCharHex", Quoted(u"\u00E9\u00FF"), Bstr("E9FF")},
      {"funGetCharHex", Quoted(u"\u20AC"), Bstr("80")},  // the euro sign is 80 in 1252
      {"funGetCharHex", Quoted(u"\u4E2D"), Bstr("3F")},  // not in 1252: the substitute '?'
      {"funGetCharHex", Quoted(""), Bstr("")},
      {"funGetCharHex", "nullbstr", Bstr("")},
  };
  Check(cases, "en_US.UTF-8");
}

TEST_P(PloverConversions, DoubleByteCodePageTurnsGbkCodesIntoCharactersAndBack) {
  const std::vector<Case> cases = {
      {"funHexToStr", Quoted("D6D0CEC4"), Bstr(u"\u4E2D\u6587")},    // 中文
      {"funHexToStr", Quoted("41D6D042"), Bstr(u"A\u4E2DB")},
      {"funHexToStr", Quoted("d6d0cec44"), Bstr(u"\u4E2D\u6587")},   // either case; odd end ignored
      {"funHexToStr", Quoted("B0A1"), Bstr(u"\u554A")},              // 啊
      {"funHexToStr", Quoted("41424344"), Bstr("ABCD")},
      {"funGetCharHex", Quoted(u"\u4E2D\u6587"), Bstr("D6D0CEC4")},
      {"funGetCharHex", Quoted(u"A\u4E2D\r\nB"), Bstr("41D6D042")},
      {"funGetCharHex", Quoted(u"\u554A\t"), Bstr("B0A109")},
      {"funGetCharHex", Quoted("AB"), Bstr("4142")},
  };
  Check(cases, "zh_CN.UTF-8");
}

INSTANTIATE_TEST_SUITE_P(Arch, PloverConversions, ::testing::ValuesIn(testbed::kArchs), ArchParamName);

}  // namespace
}  // namespace plover_it
