#include "plover_control.h"

#include "conversions.h"
#include "delay_time.h"
#include "device_commands.h"
#include "port_control.h"

namespace plover {

PloverControl::PloverControl(const Ports& ports)
    : link_{ports.port, ports.clock, ports.pump},
      codePage_(ports.codePage),
      messageBox_(ports.messageBox),
      receive_(ports.port, ports.events) {}

std::u16string PloverControl::DecToHex0(const std::u16string& strNum) const {
  return plover::DecToHex0(strNum);
}
std::u16string PloverControl::HexToDec(const std::u16string& decNumber) const {
  return plover::HexToDec(decNumber);
}
std::u16string PloverControl::funHexToStr(const std::u16string& strData) const {
  return plover::funHexToStr(codePage_, strData);
}
std::u16string PloverControl::funGetCharHex(const std::u16string& strIn) const {
  return plover::funGetCharHex(codePage_, strIn);
}
void PloverControl::DelayTime(int32_t num) { plover::DelayTime(link_.clock, link_.pump, num); }

bool PloverControl::OpenPort1(const std::u16string& i_port, const std::u16string& i_rate) {
  return OpenPort(link_.port, codePage_, PortMode::kEvent, i_port, i_rate);
}
bool PloverControl::OpenPort2(const std::u16string& i_port, const std::u16string& i_rate) {
  return OpenPort(link_.port, codePage_, PortMode::kPolling, i_port, i_rate);
}
bool PloverControl::closePort() { return ClosePort(link_.port); }

std::u16string PloverControl::FunFindCard(const std::u16string& strFindType) {
  return plover::FunFindCard(link_, strFindType);
}
void PloverControl::FunCloseCard() { plover::FunCloseCard(link_); }
std::u16string PloverControl::FunBeepLED(const std::u16string& strBeepNum,
                                         const std::u16string& strBeepTime,
                                         const std::u16string& strBeepDelay,
                                         const std::u16string& strLEDTime) {
  return plover::FunBeepLED(link_, messageBox_, strBeepNum, strBeepTime, strBeepDelay, strLEDTime);
}
std::u16string PloverControl::FunShowLCD(const std::u16string& strShow) {
  return plover::FunShowLCD(link_, codePage_, messageBox_, strShow);
}

}  // namespace plover
