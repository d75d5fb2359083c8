#pragma once
// The numeric reading of script texts and the rounding conversions built on it. Every
// number that reaches the control (block numbers, counts, port numbers, hex pairs) is
// text first, so these rules decide what the reader is sent.
#include <cstdint>
#include <string>

namespace plover {

// The numeric value of a text. Blanks, tabs and line feeds anywhere are ignored.
// "&H"/"&h" reads hexadecimal digits and "&O"/"&o" octal digits up to the first other
// character; a value that fits 16 bits reads as a signed 16-bit number (FFFF is -1),
// a larger one as a signed 32-bit number (FFFFFFFF is -1, 10000 is 65536). Digits
// beyond 32 bits keep shifting the value, so only the low 32 bits count.
// Otherwise: optional sign, digits, optional fraction after a period (whatever the
// locale), optional exponent (E, optional sign, digits). Reading stops at the first
// character that does not fit; a text with no number gives 0. Never fails: a decimal
// too large for a double gives an infinity, which every conversion below refuses.
double TextValue(const std::u16string& text);

// Nearest integer, ties to the even one (2.5 -> 2, 3.5 -> 4, -0.5 -> 0); a result
// outside the type's range (or a NaN) raises the run-time error "Overflow".
uint8_t ToByte(double number);
int16_t ToInt16(double number);
int32_t ToInt32(double number);

// Upper-case hex of the 16-bit two's-complement pattern, no leading zeros:
// 0 -> "0", 256 -> "100", -1 -> "FFFF".
std::string Hex16(int16_t value);

}  // namespace plover
