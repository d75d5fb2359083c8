#include "device_commands.h"

#include <algorithm>

#include "command_frame.h"
#include "command_runner.h"
#include "conversions.h"
#include "error_trap.h"
#include "text_value.h"

namespace plover {
namespace {

constexpr uint8_t kFindCard = 0x70;
constexpr uint8_t kCloseCard = 0x40;
constexpr uint8_t kBeepLED = 0xB0;
constexpr uint8_t kShowLCD = 0xC0;

constexpr int16_t kDisplayBytes = 32;
constexpr uint8_t kBlank = 0x20;

// The text of a false boolean, as the script sees a failed LCD call.
constexpr char16_t kFalseText[] = u"False";

CommandProfile FindCardProfile() {
  CommandProfile p;
  p.command = kFindCard;
  p.firstWait = WaitForm::kFinalLook;
  p.firstThreshold = 3;
  p.firstLimit = 1000;
  p.statusRows = {{{0xA0}, u"2 ", 4}, {{0x70}, u"1 ", 8}};
  p.otherRow = {u"2 ", 8};
  p.secondWait = SecondWait::kFinalLook;
  p.noReplyResult = u"0 ";
  return p;
}

CommandProfile BeepLEDProfile() {
  CommandProfile p;
  p.command = kBeepLED;
  p.firstWait = WaitForm::kStrict;
  p.firstThreshold = 4;
  p.firstLimit = 250;
  p.statusRows = {{{0xB0}, u"1 ", 0}, {{0xBA}, u"2 ", 0}};
  p.otherRow = {u"3 ", 0};
  p.separator = u" ";
  p.noReplyResult = u"0 ";
  p.errorResult = u"0 ";
  return p;
}

CommandProfile ShowLCDProfile() {
  CommandProfile p;
  p.command = kShowLCD;
  p.firstWait = WaitForm::kFinalLook;
  p.firstThreshold = 4;
  p.firstLimit = 1000;
  p.statusRows = {{{0xC0, 0x84}, u"1 ", 0}};  // the LCD confirms with C0 84
  p.otherRow = {u"2 ", 0};
  p.errorResult = kFalseText;
  return p;
}

uint8_t ByteOf(const std::u16string& text) { return ToByte(TextValue(text)); }

}  // namespace

std::u16string FunFindCard(SerialLink& link, const std::u16string& strFindType) {
  CommandProfile profile = FindCardProfile();
  profile.data = {ByteOf(strFindType)};
  return RunCommand(link, profile);
}

void FunCloseCard(SerialLink& link) { link.port.Output(BuildFrame(kCloseCard, {})); }

std::u16string FunBeepLED(SerialLink& link, MessageBoxPort& box, const std::u16string& strBeepNum,
                          const std::u16string& strBeepTime, const std::u16string& strBeepDelay,
                          const std::u16string& strLEDTime) {
  CommandProfile profile = BeepLEDProfile();
  return RunTrapped(box, *profile.errorResult, [&] {
    profile.data = {ByteOf(strBeepNum), ByteOf(strBeepTime), ByteOf(strBeepDelay),
                    ByteOf(strLEDTime)};
    return RunCommand(link, profile);
  });
}

std::u16string FunShowLCD(SerialLink& link, const text::CodePage& codePage, MessageBoxPort& box,
                          const std::u16string& strShow) {
  CommandProfile profile = ShowLCDProfile();
  return RunTrapped(box, *profile.errorResult, [&] {
    Bytes text;
    funStrToBytes(codePage, strShow, text, kDisplayBytes);
    profile.data.assign(kDisplayBytes, kBlank);
    std::copy(text.begin(), text.end(), profile.data.begin());
    // Without an answer the script gets the frame it sent, for diagnosis.
    profile.noReplyResult = kNoReplyCode + FrameTrace(BuildFrame(kShowLCD, profile.data));
    return RunCommand(link, profile);
  });
}

}  // namespace plover
