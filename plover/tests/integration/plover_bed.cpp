#include "plover_bed.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "testbed/process.h"
#include "testbed/locale.h"
#include "testbed/wine_tools.h"
#include "text/hex.h"

namespace plover_it {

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
  return {"signal " + name, WaitForGo(name)};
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

}  // namespace plover_it
