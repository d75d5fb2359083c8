#pragma once
// What every Plover test under Wine shares: the control's identity as the tests know it,
// script helpers, the fixture on the control's bed (testbed::ControlBed), and one with
// the reader simulator on a COM port of the prefix.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testbed/com_port.h"
#include "testbed/control_bed.h"
#include "testbed/host_script.h"
#include "testbed/paths.h"
#include "testbed/simulator.h"
#include "testbed/test_bed.h"

namespace plover_it {

using testbed::Arch;
using testbed::ArchParamName;
using testbed::Duration;
using testbed::HostScript;

inline constexpr char kProgId[] = "PloverOCX.Plover";
inline constexpr char kClsid[] = "{B56F7942-B054-416C-9BF8-C7339EB593D1}";
inline constexpr char kLibid[] = "{27627409-8E27-4F4D-82A2-024762FAF2F1}";
// The caption of every message box of the control.
inline constexpr char kBoxCaption[] = "PloverOCX";

// Replies of the simulated reader (with its default card 3A 5C 91 0E), as result hex.
inline constexpr char kFindCardReply[] = "BBFF703A5C910ECD";
inline constexpr char kBeepReply[] = "BBFFB0F4";
inline constexpr char kLcdReply[] = "BBFFC08400";

// A script's quoted text of ASCII: " and \ escaped.
std::string Quoted(const std::string& text);
// A script's quoted text of any UTF-16 units (lone surrogate halves too): whatever is
// not printable ASCII goes as \uXXXX, which the host reads back unit by unit.
std::string Quoted(const std::u16string& text);
// "call <method> <arg> ..." with every argument as given (already quoted or typed).
std::string CallLine(const std::string& method, const std::vector<std::string>& args = {});

// The outcome as the log writes a string result: printable ASCII as it is, the double
// quote and the backslash escaped, every other unit as \uXXXX.
std::string Bstr(const std::string& text);
std::string Bstr(const std::u16string& text);

// What each call of the method gave, in order: the logged result ("bstr:\"00\"",
// "bool:-1", "empty"), or for a run-time error "error <scode> <description>" such as
// "error 0x800A0006 \"Overflow\"", or for any other failure "error <hr>".
std::vector<std::string> Results(const testbed::HostLog& log, const std::string& method);

// The message boxes shown, in order, as "<text> | <caption> | <buttons>".
std::vector<std::string> Boxes(const testbed::HostLog& log);

// The log cut at every signal record: one slice a signal, from it to the next.
std::vector<testbed::HostLog> SlicesBySignal(const testbed::HostLog& log);

// Variables of a host run with the given locale: "zh_CN.UTF-8" gives the ANSI code page
// 936, "en_US.UTF-8" 1252. Wine takes its code page from the Unix locale, which exists
// only once generated: the locale is made with localedef into a directory of the build
// tree (once) and handed to Wine through LOCPATH. Throws std::runtime_error when it
// cannot be made.
testbed::Variables Locale(const std::string& lang);

// Parameterised over the two archs; SetUp registers the control.
class PloverTest : public testbed::ControlTest {
 protected:
  PloverTest() : ControlTest("Plover", {PLOVER_SIM_PATH}) {}
};

// A PloverTest with the reader simulator running and a COM port mapped to it; a live
// host stops at a Handshake and goes on once the test calls Go(name).
class ReaderTest : public PloverTest {
 protected:
  void SetUp() override;

  std::string Port() const { return std::to_string(port_->number()); }
  // The script's call that opens the port in polling (2) or event (1) mode at 9600.
  std::string Open(int mode) const;
  // Script lines: signal the test, then wait until it says go.
  std::vector<std::string> Handshake(const std::string& name) const;
  // A request to the simulator, answered with "ok ...".
  void Sim(const std::string& request) { sim_->Command(request, "ok "); }
  // The frames the simulator received so far, in order, as hex.
  std::vector<std::string> FramesReceived();

  std::optional<testbed::Simulator> sim_;
  std::optional<testbed::ComPortMapping> port_;
};

}  // namespace plover_it
