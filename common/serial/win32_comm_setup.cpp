#include "serial/win32_comm_setup.h"

#include <array>
#include <utility>

#include "serial/comm_errors.h"

namespace serial {
namespace {

constexpr std::array<DWORD, 4> kUnavailableErrors{
    ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_BUSY, ERROR_LOCK_VIOLATION};

constexpr std::array<std::pair<Parity, BYTE>, 5> kParityCodes{{
    {Parity::kNone, NOPARITY}, {Parity::kEven, EVENPARITY}, {Parity::kOdd, ODDPARITY},
    {Parity::kMark, MARKPARITY}, {Parity::kSpace, SPACEPARITY},
}};

constexpr std::array<std::pair<StopBits, BYTE>, 3> kStopCodes{{
    {StopBits::kOne, ONESTOPBIT}, {StopBits::kOneAndHalf, ONE5STOPBITS},
    {StopBits::kTwo, TWOSTOPBITS},
}};

template <typename Table, typename Key>
BYTE CodeOf(const Table& table, Key key) {
  for (const auto& [value, code] : table) {
    if (value == key) return code;
  }
  return table[0].second;  // unreachable: the tables cover every enumerator
}

}  // namespace

std::wstring DeviceNameOf(int number) { return L"\\\\.\\COM" + std::to_wstring(number); }

const rt::ErrorKind& OpenErrorOf(DWORD win32Error) {
  for (DWORD e : kUnavailableErrors) {
    if (e == win32Error) return kErrDeviceBusy;
  }
  return kErrPortInvalid;
}

void FillDcb(const Settings& settings, DCB& dcb) {
  dcb.DCBlength = sizeof(DCB);
  dcb.BaudRate = settings.baudRate;
  dcb.ByteSize = settings.dataBits;
  dcb.Parity = CodeOf(kParityCodes, settings.parity);
  dcb.StopBits = CodeOf(kStopCodes, settings.stopBits);
  dcb.fBinary = TRUE;
  dcb.fParity = settings.parity != Parity::kNone;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fDsrSensitivity = FALSE;
  dcb.fTXContinueOnXoff = TRUE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fErrorChar = FALSE;
  dcb.fNull = FALSE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  dcb.fAbortOnError = FALSE;
}

}  // namespace serial
