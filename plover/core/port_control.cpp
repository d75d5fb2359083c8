#include "port_control.h"

#include <exception>

#include "text_value.h"

namespace plover {
namespace {

constexpr int16_t kEventThreshold = 8;
constexpr int16_t kPollingThreshold = 0;
constexpr char kLineSettings[] = ",N,8,1";

}  // namespace

bool OpenPort(serial::CommPort& port, const text::CodePage& codePage, PortMode mode,
              const std::u16string& i_port, const std::u16string& i_rate) {
  try {
    if (port.PortOpen()) port.SetPortOpen(false);
    port.SetCommPort(ToInt16(TextValue(i_port)));
    port.SetSettings(codePage.FromWide(i_rate) + kLineSettings);
    port.SetInputLen(0);
    port.SetInputMode(serial::kInputModeBinary);
    port.SetRThreshold(mode == PortMode::kEvent ? kEventThreshold : kPollingThreshold);
    port.SetPortOpen(true);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool ClosePort(serial::CommPort& port) {
  try {
    if (port.PortOpen()) port.SetPortOpen(false);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace plover
