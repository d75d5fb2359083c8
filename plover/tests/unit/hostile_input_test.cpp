// Every text method of the control with texts a hostile or careless page may pass:
// nothing crashes, trapped methods never throw, untrapped ones throw only run-time errors.
#include <gtest/gtest.h>

#include <functional>

#include "control_fixture.h"
#include "conversions.h"
#include "text/runtime_error.h"

namespace plover {
namespace {

using test::ControlTest;

std::vector<std::u16string> HostileTexts() {
  return {
      u"",
      u"%s%n%x%p",
      std::u16string(100000, u'9'),
      std::u16string(100000, u'中'),
      std::u16string(100000, u'\n'),
      u"&H" + std::u16string(100000, u'F'),
      std::u16string{0xD800},
      std::u16string{0xDFFF, 0xD800},
      std::u16string(3, u'\0'),
      u"-0", u"255.5", u"-0.5", u"32767.5", u"-32768.5", u"2147483647.5", u"1e308", u"1e309",
      u"-1e309", u"&HFFFFFFFF", u"&O777777777777", u"\uFEFF7", u"NaN", u"Infinity",
      u"256", u"2147483648", u"-2147483648", u"-2147483649",
  };
}

TEST_F(ControlTest, HostileTextsNeverCrashAnyMethod) {
  // A reader that answers everything the same way keeps every wait short.
  for (int i = 0; i < 200; ++i) world.ArriveAt(static_cast<uint32_t>(i) * 2000, {0xBB, 0xFF, 0x70, 1, 2, 3, 4, 5});

  using Untrapped = std::function<void(const std::u16string&)>;
  const std::pair<const char*, Untrapped> untrapped[] = {
      {"DecToHex0", [&](const std::u16string& t) { DecToHex0(t); }},
      {"HexToDec", [&](const std::u16string& t) { HexToDec(t); }},
      {"funHexToStr", [&](const std::u16string& t) { funHexToStr(gbk, t); }},
      {"funGetCharHex", [&](const std::u16string& t) { funGetCharHex(gbk, t); }},
      {"FunFindCard", [&](const std::u16string& t) { control.Run(ReaderCommand::FunFindCard, {t}); }},
      {"FunWriteNum", [&](const std::u16string& t) { control.Run(ReaderCommand::FunWriteNum, {t, t, t, t}); }},
      {"FunWriteNumTwo", [&](const std::u16string& t) { control.Run(ReaderCommand::FunWriteNumTwo, {t, u"5", t}); }},
  };
  for (const std::u16string& text : HostileTexts()) {
    SCOPED_TRACE(Text(text.substr(0, 20)));
    for (const auto& [name, call] : untrapped) {
      try {
        call(text);
      } catch (const rt::RuntimeError&) {
        // the script sees the failure; fine
      } catch (...) {
        ADD_FAILURE() << name << " threw something other than a run-time error";
      }
    }
    EXPECT_NO_THROW(control.Run(ReaderCommand::FunBeepLED, {text, text, text, text}));
    EXPECT_NO_THROW(control.Run(ReaderCommand::FunShowLCD, {text}));
    EXPECT_NO_THROW(control.Run(ReaderCommand::FunDownPass, {text, text, text}));
    EXPECT_NO_THROW(control.Run(ReaderCommand::FunRead, {text, text, text}));
    EXPECT_NO_THROW(control.Run(ReaderCommand::FunReadTwo, {text, text}));
    EXPECT_NO_THROW(control.Run(ReaderCommand::FunWrite, {text, text, text, text}));
    EXPECT_NO_THROW(control.Run(ReaderCommand::FunWriteTwo, {u"4", u"0", text}));
    EXPECT_NO_THROW(control.Run(ReaderCommand::FunWriteAdd, {text, text, text, text, text}));
    EXPECT_NO_THROW(control.Run(ReaderCommand::FunWriteAddTwo, {text, u"0", u"5", u"0"}));
    EXPECT_NO_THROW(control.OpenPort1(text, text));
    EXPECT_NO_THROW(control.OpenPort2(text, u"9600"));
    world.SetPortOpen(false);
    world.OpenAsPolling();
  }
}

TEST_F(ControlTest, EveryCommandOnAClosedPort) {
  world.SetPortOpen(false);
  EXPECT_THROW(control.Run(ReaderCommand::FunFindCard, {u"82"}), rt::RuntimeError);
  EXPECT_THROW(control.Run(ReaderCommand::FunCloseCard, {}), rt::RuntimeError);
  EXPECT_EQ(control.Run(ReaderCommand::FunBeepLED, {u"1", u"1", u"1", u"1"}), u"0 ");
  EXPECT_EQ(control.Run(ReaderCommand::FunShowLCD, {u"x"}), u"False");
  EXPECT_EQ(control.Run(ReaderCommand::FunSavePass, {}), u"");
  EXPECT_EQ(control.Run(ReaderCommand::FunWriteNum, {u"1", u"5", u"0", u""}), u"0");
  EXPECT_TRUE(control.closePort());
  EXPECT_EQ(box.shown.size(), 4u);
  EXPECT_TRUE(world.Sent().empty());
}

}  // namespace
}  // namespace plover
