#pragma once
// The control as its script sees it, minus COM: every method takes and returns UTF-16
// text (or a bool, or nothing), so the COM shell only translates BSTRs and booleans.
//
// Failures: methods marked "trapped" never throw rt::RuntimeError (they show the
// message box themselves and return their error result); methods marked "untrapped"
// let rt::RuntimeError out, and the shell turns it into the call's error (EXCEPINFO
// with the number and description). The open and close methods never throw.
#include <cstdint>
#include <string>

#include "ports.h"
#include "receive_path.h"
#include "serial_link.h"
#include "text/code_page.h"

namespace plover {

class PloverControl {
 public:
  struct Ports {
    serial::CommPort& port;
    serial::Clock& clock;
    serial::MessagePump& pump;
    const text::CodePage& codePage;
    MessageBoxPort& messageBox;
    ControlEvents& events;
  };

  // Installs the receive handler on the port; the port stays closed.
  explicit PloverControl(const Ports& ports);
  PloverControl(const PloverControl&) = delete;
  PloverControl& operator=(const PloverControl&) = delete;

  // Text conversions (untrapped).
  std::u16string DecToHex0(const std::u16string& strNum) const;
  std::u16string HexToDec(const std::u16string& decNumber) const;
  std::u16string funHexToStr(const std::u16string& strData) const;
  std::u16string funGetCharHex(const std::u16string& strIn) const;
  // Waits `num` ms while dispatching messages (never throws).
  void DelayTime(int32_t num);

  // The port (never throw; false on any failure).
  bool OpenPort1(const std::u16string& i_port, const std::u16string& i_rate);
  bool OpenPort2(const std::u16string& i_port, const std::u16string& i_rate);
  bool closePort();

  // Card presence and feedback.
  std::u16string FunFindCard(const std::u16string& strFindType);  // untrapped
  void FunCloseCard();                                             // untrapped
  std::u16string FunBeepLED(const std::u16string& strBeepNum, const std::u16string& strBeepTime,
                            const std::u16string& strBeepDelay,
                            const std::u16string& strLEDTime);  // trapped
  std::u16string FunShowLCD(const std::u16string& strShow);     // trapped

  // Unasked data (event mode).
  std::u16string FunGetEveData() const { return receive_.FunGetEveData(); }
  // Called by the port's receive notification; public so a shell may route it itself.
  void OnComm() { receive_.OnComm(); }

  // For the commands still to come, which run over the same link and error path.
  SerialLink& link() { return link_; }
  const text::CodePage& codePage() const { return codePage_; }
  MessageBoxPort& messageBox() { return messageBox_; }

 private:
  SerialLink link_;
  const text::CodePage& codePage_;
  MessageBoxPort& messageBox_;
  ReceivePath receive_;
};

}  // namespace plover
