#pragma once
// The reader as a page drives it, minus COM: the port, every reader command and the
// unasked data of event mode. Every method takes and returns UTF-16 text (or a bool, or
// nothing), so the COM shell only translates automation types. The text conversions and
// DelayTime are free functions (conversions.h, delay_time.h): they need no reader.
//
// Failures: trapped commands never throw rt::RuntimeError (they show the message box
// themselves and return their error result); untrapped ones let rt::RuntimeError out,
// and the shell turns it into the call's error. The open and close methods never throw.
//
// The owner wires the port's receive notification to OnComm, once.
#include <cstdint>
#include <string>
#include <vector>

#include "command_profiles.h"
#include "serial_link.h"
#include "services.h"
#include "text/code_page.h"

namespace plover {

class ReaderSession {
 public:
  struct Services {
    serial::CommPort& port;
    serial::Clock& clock;
    serial::MessagePump& pump;
    const text::CodePage& codePage;
    MessageBoxService& messageBox;
    ControlEvents& events;
  };

  // The port stays closed.
  explicit ReaderSession(const Services& services);
  ReaderSession(const ReaderSession&) = delete;
  ReaderSession& operator=(const ReaderSession&) = delete;

  // The port (session_port.cpp). Any failure gives false, without a message box; a port
  // closed before the failure stays closed.
  bool OpenPort1(const std::u16string& i_port, const std::u16string& i_rate);  // event mode
  bool OpenPort2(const std::u16string& i_port, const std::u16string& i_rate);  // polling mode
  bool closePort();

  // A reader command with the member's text arguments, one for each parameter, in order (the
  // profile's layout, command_profiles.h); its result text (empty for a command without
  // one). Trapped or untrapped as the profile says.
  std::u16string Run(ReaderCommand command, const std::vector<std::u16string>& arguments);

  // Unasked data (session_events.cpp): the port's notification. In event mode 8 or more
  // waiting bytes replace the event text with their hex and raise cardEvent; anything
  // but "data received" is ignored.
  void OnComm();
  // The text of the last notification; reading it does not clear it.
  const std::u16string& FunGetEveData() const { return eventText_; }

 private:
  bool OpenPort(int16_t threshold, const std::u16string& i_port, const std::u16string& i_rate);

  SerialLink link_;
  const text::CodePage& codePage_;
  MessageBoxService& messageBox_;
  ControlEvents& events_;
  std::u16string eventText_;
};

}  // namespace plover
