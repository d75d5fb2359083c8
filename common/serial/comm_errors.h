#pragma once
// Errors of the serial communications control, with its numbers and descriptions.
#include "text/runtime_error.h"

namespace serial {

// The run-time error every control raises for a value out of range.
inline constexpr rt::ErrorKind kErrInvalidPropertyValue = rt::kInvalidPropertyValue;
inline constexpr rt::ErrorKind kErrPortOpen{8000, "Operation not valid while the port is opened"};
inline constexpr rt::ErrorKind kErrPortInvalid{8002, "Invalid port number"};
inline constexpr rt::ErrorKind kErrPortAlreadyOpen{8005, "Port already open"};
inline constexpr rt::ErrorKind kErrDeviceBusy{8010, "The hardware is not available (locked by another device)"};
inline constexpr rt::ErrorKind kErrNoOpen{8012, "The device is not open"};
inline constexpr rt::ErrorKind kErrSetCommStateFailed{8015, "Could not set comm state"};
inline constexpr rt::ErrorKind kErrPortNotOpen{8018, "Operation valid only when the port is open"};
inline constexpr rt::ErrorKind kErrReadError{8020, "Error reading comm device"};
inline constexpr rt::ErrorKind kErrWriteError{8021, "Error writing comm device"};

}  // namespace serial
