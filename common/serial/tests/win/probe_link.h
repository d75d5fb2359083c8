#pragma once
// The probe's side of the line protocol with the native driver, over stdin and stdout:
//   SEND <hex>        the driver writes these bytes on the far end, answers "OK"
//   EXPECT <n>        the driver reads n bytes from the far end, answers "GOT <hex>"
//   PING <ms>         the driver waits ms, writes one byte, times until one byte comes
//                     back, answers "OK"
//   CHECK <pass|fail> <name>[: <detail>]
//   FIGURE <name> <value>
//   END
// Names carry no blanks at the start; the rest of the line is free text.
#include <string>

#include "serial/comm_port.h"

namespace probe {

std::string Hex(const serial::Bytes& bytes);
serial::Bytes FromText(const std::string& text);

// Writes a line to the driver.
void Say(const std::string& line);
// Reads the driver's answer to the last line ("" when the driver is gone).
std::string Answer();
// Writes a line and returns the driver's answer.
std::string Ask(const std::string& line);

void FarEndSends(const serial::Bytes& bytes);
serial::Bytes FarEndReceives(size_t count);

// Records one result; returns `passed` so a caller can skip what depends on it.
bool Check(const std::string& name, bool passed, const std::string& detail = "");
void Figure(const std::string& name, double value);

int FailedChecks();

}  // namespace probe
