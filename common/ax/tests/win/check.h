#pragma once
// A small harness for the kit's checks, which run as a Windows program under Wine: each
// case is a named function that registers itself; CHECK and CHECK_HR record a failure
// with its place and go on; the program prints one line per case ("ok <name>" or
// "FAIL <name>: <what>") and "END <cases> <failed>", and exits non-zero on a failure.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace ax_check {

using CaseBody = void (*)();

// Registers a case at static initialisation; the cases run in the order they register.
struct Register {
  Register(const char* name, CaseBody body);
};

void Fail(const char* file, int line, const std::string& what);
std::string Hex(HRESULT hr);

}  // namespace ax_check

#define AX_CASE(name)                                                   \
  static void name();                                                   \
  static const ::ax_check::Register name##_registered(#name, &name);    \
  static void name()

#define CHECK(expression) \
  ((expression) ? (void)0 : ::ax_check::Fail(__FILE__, __LINE__, #expression))

// Compares two HRESULTs and names both in the failure.
#define CHECK_HR(actual, expected)                                                              \
  do {                                                                                          \
    const HRESULT ax_check_actual = (actual);                                                   \
    const HRESULT ax_check_expected = (expected);                                               \
    if (ax_check_actual != ax_check_expected)                                                   \
      ::ax_check::Fail(__FILE__, __LINE__,                                                      \
                       std::string(#actual) + " is " + ::ax_check::Hex(ax_check_actual) +      \
                           ", expected " + ::ax_check::Hex(ax_check_expected));                 \
  } while (0)
