#include "plover_bed.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "testbed/process.h"
#include "testbed/control_registration.h"
#include "testbed/locale.h"
#include "testbed/wine_tools.h"
#include "text/hex.h"

namespace plover_it {

std::filesystem::path PloverDll(Arch arch) {
  return testbed::TestBed::Get().Artefact(arch, "plover/win/Plover.ocx");
}

std::string EnsureRegistered(Arch arch) { return testbed::EnsureRegistered(arch, "plover/win/Plover.ocx"); }

void ForgetRegistrations() { testbed::ForgetRegistrations(); }

std::string Quoted(const std::string& text) { return Quoted(std::u16string(text.begin(), text.end())); }

std::string Quoted(const std::u16string& text) {
  std::string out = "\"";
  for (char16_t unit : text) {
    if (unit == u'"' || unit == u'\\') {
      out += '\\';
      out += static_cast<char>(unit);
    } else if (unit >= 0x20 && unit < 0x7F) {
      out += static_cast<char>(unit);
    } else {
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += text::HexDigit(unit >> shift);
    }
  }
  return out + "\"";
}

std::string CallLine(const std::string& method, const std::vector<std::string>& args) {
  std::string line = "call " + method;
  for (const auto& a : args) line += " " + a;
  return line;
}

std::string Bstr(const std::string& text) { return Bstr(std::u16string(text.begin(), text.end())); }

// The log's quoting and the script's are the same escapes.
std::string Bstr(const std::u16string& text) { return "bstr:" + Quoted(text); }

std::vector<std::string> Results(const testbed::HostLog& log, const std::string& method) {
  std::vector<std::string> out;
  for (const testbed::LogRecord& r : log.records()) {
    if (r.field(0) != method) continue;
    if (r.kind == "result") {
      out.push_back(r.field(1));
    } else if (r.kind == "error") {
      const std::string scode = r.field(2).substr(r.field(2).find('=') + 1);
      const std::string desc = r.field(4).substr(r.field(4).find('=') + 1);
      out.push_back(r.field(1) == "0x80020009" ? "error " + scode + " " + desc : "error " + r.field(1));
    }
  }
  return out;
}

std::vector<testbed::HostLog> SlicesBySignal(const testbed::HostLog& log) {
  std::vector<testbed::HostLog> slices;
  std::vector<testbed::LogRecord> current;
  bool started = false;
  for (const auto& r : log.records()) {
    if (r.kind == "signal") {
      if (started) slices.emplace_back(current);
      current.clear();
      started = true;
    }
    if (started) current.push_back(r);
  }
  if (started) slices.emplace_back(current);
  return slices;
}

std::vector<std::string> Boxes(const testbed::HostLog& log) {
  std::vector<std::string> out;
  for (const testbed::LogRecord& r : log.All("msgbox")) out.push_back(r.field(0) + " | " + r.field(1) + " | " + r.field(2));
  return out;
}

testbed::Variables Locale(const std::string& lang) { return testbed::Locale(lang, PLOVER_LOCALE_DIR); }

void PloverTest::SetUp() {
  const std::string missing =
      bed().WhatIsMissing({bed().HostExe(arch()), PloverDll(arch()), PLOVER_SIM_PATH});
  ASSERT_TRUE(missing.empty()) << missing;
  const std::string failed = EnsureRegistered(arch());
  ASSERT_TRUE(failed.empty()) << failed;
}

testbed::HostRun PloverTest::RunScript(const HostScript& script, const testbed::Variables& vars) {
  testbed::HostOptions options;
  options.vars = vars;
  testbed::HostRun run = testbed::RunHost(arch(), script, dir_, options);
  testbed::ExpectRanToItsEnd(run);
  return run;
}

void ReaderTest::SetUp() {
  PloverTest::SetUp();
  if (HasFatalFailure()) return;
  sim_.emplace(PLOVER_SIM_PATH);
  port_.emplace(testbed::ComPortMapping::MapFree(bed().prefix(), sim_->device()));
}

std::string ReaderTest::Open(int mode) const {
  return CallLine(mode == 1 ? "OpenPort1" : "OpenPort2", {Quoted(Port()), Quoted("9600")});
}

std::vector<std::string> ReaderTest::Handshake(const std::string& name) const {
  return {"signal " + name, "waitfile " + testbed::ToWindowsPath(dir_ / name) + " 20000"};
}

::testing::AssertionResult ReaderTest::ReachSignal(testbed::LiveHost& host, const std::string& name) {
  if (host.WaitFor("signal", name, Duration(30000))) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the host never reached signal " << name << "\n"
                                       << host.Finish().Describe();
}

testbed::HostRun ReaderTest::Finish(testbed::LiveHost& host) {
  testbed::HostRun run = host.Finish();
  testbed::ExpectRanToItsEnd(run);
  return run;
}

std::vector<std::string> ReaderTest::FramesReceived() {
  // The simulator answers requests in order, so every frame that came before this
  // request has been logged by the time the answer arrives.
  sim_->Command("state", "state keys-saved");
  std::vector<std::string> frames;
  for (const std::string& line : sim_->lines()) {
    if (line.rfind("rx", 0) == 0) frames.push_back(line);
  }
  return frames;
}

std::string ArchParamName(const ::testing::TestParamInfo<Arch>& info) {
  return testbed::ArchName(info.param);
}

}  // namespace plover_it
