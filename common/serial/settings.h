#pragma once
// Line settings of a serial port in the text form the serial control uses:
// "9600,N,8,1" is 9600 baud, no parity, 8 data bits and 1 stop bit.
#include <cstdint>
#include <string_view>

namespace serial {

enum class Parity : uint8_t { kNone, kEven, kOdd, kMark, kSpace };
enum class StopBits : uint8_t { kOne, kOneAndHalf, kTwo };

struct Settings {
  uint32_t baudRate = 9600;
  Parity parity = Parity::kNone;
  uint8_t dataBits = 8;
  StopBits stopBits = StopBits::kOne;

  bool operator==(const Settings& other) const {
    return baudRate == other.baudRate && parity == other.parity &&
           dataBits == other.dataBits && stopBits == other.stopBits;
  }
  bool operator!=(const Settings& other) const { return !(*this == other); }
};

// Reads "rate,parity,data bits,stop bits". Accepted: a rate of the control's list (110 to
// 256000), parity N, E, O, M or S in either case, 4 to 8 data bits, 1, 1.5 or 2 stop bits,
// with nothing around or between the fields but the three commas. Every other text raises
// the run-time error 380 "Invalid property value". Whether the device can use the
// combination is for the port to find out when it applies it.
Settings ParseSettings(std::string_view text);

}  // namespace serial
