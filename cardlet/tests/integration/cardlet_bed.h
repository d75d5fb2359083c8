#pragma once
// What every Cardlet test under Wine shares: the control's identity as the tests know
// it, the stand-ins' script and call log of one test, the probe program, and the fixture
// on the control's bed (testbed::ControlBed, which also sees the stand-ins built beside
// the DLL) over the two archs.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testbed/control_bed.h"
#include "testbed/host_script.h"
#include "testbed/paths.h"
#include "testbed/process.h"
#include "testbed/test_bed.h"

namespace cardlet_it {

using testbed::Arch;
using testbed::ArchParamName;
using testbed::Duration;
using testbed::HostScript;

inline constexpr char kProgId[] = "CARDLET.CardletCtrl.1";
inline constexpr char kClsid[] = "{D2622F14-FC06-4B6A-8CE2-91FA6BD5E998}";
inline constexpr char kPageClsid[] = "{65F6ABDB-7FCC-4F7B-A5C9-DC4551BD9B2B}";
inline constexpr char kLibid[] = "{744E57E0-9EF1-42F6-A2FC-D27598C76385}";

// The probe program of the arch's build tree.
std::filesystem::path ProbeExe(Arch arch);

// ANSI code pages the tests run under, as Unix locales.
inline constexpr char kLatinLocale[] = "en_US.UTF-8";    // 1252
inline constexpr char kChineseLocale[] = "zh_CN.UTF-8";  // 936

// Parameterised over the two archs; SetUp also wants the probe program, then registers
// the control.
class CardletTest : public testbed::ControlTest {
 protected:
  CardletTest() : ControlTest("Cardlet") { needs_.push_back(ProbeExe(arch())); }

  // Writes the stand-ins' script of this test (replacing any).
  void Script(const std::string& text) { dir_.WriteFile("reader-script.txt", text); }
  // The variables that point the stand-ins at this test's script and log, in a locale.
  testbed::Variables ReaderVariables(const std::string& locale = kLatinLocale) const;
  // The stand-ins' log lines so far, without their line ends.
  std::vector<std::string> ReaderLog() const;
  std::string ScriptLeft() const;

  // Runs the probe program ("dispid", "memory", "pages") on the control.
  testbed::ProcessResult RunProbe(const std::vector<std::string>& args, const testbed::Variables& vars,
                                  Duration timeout = Duration(60000));
};

// The TAB-separated records of the probe's output ("result\t0x00000000\t305419896").
std::vector<std::vector<std::string>> ProbeRecords(const std::string& out);

}  // namespace cardlet_it
