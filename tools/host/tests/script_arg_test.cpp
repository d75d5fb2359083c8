#include "script_arg.h"

#include <gtest/gtest.h>

namespace host {
namespace {

ScriptArg Parse(const std::string& token) {
  ScriptArg arg;
  std::string error;
  EXPECT_TRUE(ParseArg(token, arg, error)) << token << ": " << error;
  return arg;
}

TEST(ParseArg, ReadsEveryNumericAndKeywordForm) {
  struct Case {
    const char* token;
    ArgKind kind;
    int64_t integer;
  };
  const Case cases[] = {
      {"3", ArgKind::I4, 3},
      {"-1", ArgKind::I4, -1},
      {"i4:-2147483648", ArgKind::I4, INT32_MIN},
      {"i2:-32768", ArgKind::I2, -32768},
      {"i2:32767", ArgKind::I2, 32767},
      {"ui1:255", ArgKind::UI1, 255},
      {"ui1:0", ArgKind::UI1, 0},
      {"bool:true", ArgKind::Bool, 1},
      {"bool:false", ArgKind::Bool, 0},
      {"cy:123", ArgKind::Cy, 1230000},
      {"cy:-1.5", ArgKind::Cy, -15000},
      {"cy:-0.0001", ArgKind::Cy, -1},
      {"cy:0.25", ArgKind::Cy, 2500},
      {"null", ArgKind::Null, 0},
      {"empty", ArgKind::Empty, 0},
      {"nullbstr", ArgKind::NullText, 0},
  };
  for (const auto& c : cases) {
    const ScriptArg arg = Parse(c.token);
    EXPECT_EQ(arg.kind, c.kind) << c.token;
    EXPECT_EQ(arg.integer, c.integer) << c.token;
    EXPECT_FALSE(arg.byRef) << c.token;
  }
  EXPECT_DOUBLE_EQ(Parse("r8:1.5").real, 1.5);
  EXPECT_DOUBLE_EQ(Parse("r8:-2e-3").real, -0.002);
}

TEST(ParseArg, DecodesTextEscapesAndUtf8) {
  const std::pair<const char*, std::u16string> cases[] = {
      {R"("plain")", u"plain"},
      {R"("")", u""},
      {R"("a \"quoted\" \\ word")", u"a \"quoted\" \\ word"},
      {R"("\n\r\t")", u"\n\r\t"},
      {R"("\xC1\xac")", u"\u00C1\u00AC"},  // bytes as UTF-16 units, for code-page tests
      {R"("\u5B8B\u4f53")", u"\u5B8B\u4F53"},
      {"\"\xE5\xAE\x8B\xE4\xBD\x93\"", u"\u5B8B\u4F53"},  // written as UTF-8
      {R"("\x00")", std::u16string(1, u'\0')},
  };
  for (const auto& [token, text] : cases) {
    const ScriptArg arg = Parse(token);
    EXPECT_EQ(arg.kind, ArgKind::Text) << token;
    EXPECT_EQ(arg.text, text) << token;
  }
}

TEST(ParseArg, RepeatsTextForHostileLengths) {
  const ScriptArg arg = Parse(R"(rep:70000:"ab")");
  EXPECT_EQ(arg.kind, ArgKind::Text);
  ASSERT_EQ(arg.text.size(), 140000u);
  EXPECT_EQ(arg.text.substr(139998), u"ab");
  EXPECT_EQ(Parse(R"(rep:0:"ab")").text, u"");
  EXPECT_EQ(Parse(R"(rep:3:"a b")").text, u"a ba ba b");
}

TEST(ParseArg, RefWrapsAnyOtherForm) {
  const ScriptArg number = Parse("ref:i2:3");
  EXPECT_TRUE(number.byRef);
  EXPECT_EQ(number.kind, ArgKind::I2);
  EXPECT_EQ(number.integer, 3);
  const ScriptArg text = Parse(R"(ref:"x y")");
  EXPECT_TRUE(text.byRef);
  EXPECT_EQ(text.text, u"x y");
  EXPECT_TRUE(Parse("ref:7").byRef);
}

TEST(ParseArg, RejectsWhatItCannotRepresent) {
  const char* const bad[] = {
      "i2:32768",       "i2:-32769",       "ui1:256",        "ui1:-1",
      "i4:2147483648",  "2147483648",      "3x",             "i2:",
      "r8:abc",         "r8:1e999",        "bool:yes",       "cy:1.23456",
      "cy:1.",          "cy:abc",          "cy:.5",          R"("unterminated)",
      R"("bad \q escape")", R"("\x4")",    R"("\u12G4")",    R"("trailing\")",
      R"("a"b")",       "\"\xC3\"",        "rep:x:\"a\"",    "rep:3:abc",
      "rep:20000000:\"a\"", "ref:ref:1",   "nul",            "",
  };
  for (const char* token : bad) {
    ScriptArg arg;
    std::string error;
    EXPECT_FALSE(ParseArg(token, arg, error)) << "accepted: " << token;
    EXPECT_FALSE(error.empty()) << token;
  }
}

TEST(NextWord, KeepsQuotedBlanksInsideOneWord) {
  std::string_view rest = R"(  Method "a b" rep:2:"c \" d"	ref:"e")";
  std::vector<std::string> words;
  std::string_view word;
  std::string error;
  while (NextWord(rest, word, error)) words.emplace_back(word);
  EXPECT_TRUE(error.empty());
  EXPECT_EQ(words, (std::vector<std::string>{"Method", R"("a b")", R"(rep:2:"c \" d")",
                                             R"(ref:"e")"}));
  rest = R"(x "open)";
  ASSERT_TRUE(NextWord(rest, word, error));
  EXPECT_FALSE(NextWord(rest, word, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace host
