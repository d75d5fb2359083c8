#pragma once
// A run-time error as a script sees it: a number and a description. Cores throw it;
// the COM shells catch it at the interface and turn it into an EXCEPINFO (untrapped
// methods) or a message box (trapped methods). It never crosses a COM boundary.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace rt {

class RuntimeError : public std::runtime_error {
 public:
  RuntimeError(int32_t number, const std::string& description)
      : std::runtime_error(description), number_(number) {}
  int32_t number() const { return number_; }
  const char* description() const { return what(); }

 private:
  int32_t number_;
};

// Numbers and descriptions of the standard run-time errors the controls raise.
struct ErrorKind {
  int32_t number;
  const char* description;
};
inline constexpr ErrorKind kOverflow{6, "Overflow"};
inline constexpr ErrorKind kSubscriptOutOfRange{9, "Subscript out of range"};
inline constexpr ErrorKind kTypeMismatch{13, "Type mismatch"};
inline constexpr ErrorKind kInvalidProcedureCall{5, "Invalid procedure call or argument"};
inline constexpr ErrorKind kInvalidPropertyValue{380, "Invalid property value"};

[[noreturn]] inline void Raise(const ErrorKind& kind) {
  throw RuntimeError(kind.number, kind.description);
}

}  // namespace rt
