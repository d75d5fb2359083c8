#include "testbed/test_bed.h"

#include <sys/stat.h>

#include <cstdlib>
#include <stdexcept>

#include "testbed/fatal_exceptions.h"

namespace testbed {
namespace {

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

std::vector<std::string> SplitNul(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\0', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

bool IsSocket(const fs::path& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

const char kPrepare[] =
    "Prepare the test bed with tools/wine/testbed.sh up (prefix, Xvfb, wineserver) after "
    "building the win32 and win64 presets; see tools/wine/README.md.";

}  // namespace

const char* ArchName(Arch arch) { return arch == Arch::kWin32 ? "win32" : "win64"; }

void PrintTo(Arch arch, std::ostream* os) { *os << ArchName(arch); }

const TestBed& TestBed::Get() {
  static const TestBed bed;
  return bed;
}

TestBed::TestBed() : source_dir_(EnvOr("TESTBED_SOURCE_DIR", TESTBED_DEFAULT_SOURCE_DIR)) {
  fs::path run = source_dir_ / "tools/wine/run.sh";
  ProcessLaunch launch{{"bash", run.string(), "env", "-0"}, {}, {}, Duration(20000)};
  try {
    ProcessResult r = RunProcess(launch);
    if (r.exit_code != 0 || r.timed_out) {
      load_error_ = "cannot read the Wine environment:\n" + r.Describe(launch);
      return;
    }
    wine_env_ = SplitNul(r.out);
  } catch (const std::exception& e) {
    load_error_ = std::string("cannot read the Wine environment: ") + e.what();
    return;
  }
  prefix_ = LookupVariable(wine_env_, "WINEPREFIX").value_or("");
  bed_ = LookupVariable(wine_env_, "TESTBED_BED").value_or("0");
  if (prefix_.empty()) load_error_ = run.string() + " set no WINEPREFIX";
}

fs::path TestBed::ArchDir(Arch arch) const {
  const char* var = arch == Arch::kWin32 ? "TESTBED_WIN32_DIR" : "TESTBED_WIN64_DIR";
  return EnvOr(var, (source_dir_ / "build" / ArchName(arch)).string());
}

fs::path TestBed::HostExe(Arch arch) const { return ArchDir(arch) / "tools/host/host.exe"; }

fs::path TestBed::Artefact(Arch arch, const std::string& relative) const {
  return ArchDir(arch) / relative;
}

std::string TestBed::WhatIsMissing(const std::vector<fs::path>& files) const {
  std::string problems;
  auto add = [&](const std::string& p) { problems += "  - " + p + "\n"; };
  if (!load_error_.empty()) {
    add(load_error_);
  } else {
    auto stamp = LookupVariable(wine_env_, "TESTBED_PREFIX_STAMP").value_or("");
    if (stamp.empty() || !fs::exists(stamp)) {
      add("the Wine prefix " + prefix_.string() + " of bed " + bed_ +
          " is not prepared (tools/wine/testbed.sh up; TESTBED_BEDS sets how many beds)");
    }
    auto display = LookupVariable(wine_env_, "DISPLAY");
    if (!display) {
      add("no Xvfb display is recorded (tools/wine/xvfb.sh start)");
    } else {
      std::string n = display->substr(display->find(':') + 1);
      n = n.substr(0, n.find('.'));
      if (!IsSocket("/tmp/.X11-unix/X" + n)) {
        add("the X server of display " + *display + " is not running (tools/wine/xvfb.sh start)");
      }
    }
  }
  for (const auto& f : files) {
    if (!fs::exists(f)) add(f.string() + " does not exist (build the Windows presets)");
  }
  if (problems.empty()) return {};
  return "The Wine test bed is not ready:\n" + problems + kPrepare;
}

ProcessLaunch TestBed::Wine(std::vector<std::string> args, Duration timeout,
                          const Variables& vars) const {
  // Never fall back to the caller's environment: that could mean a person's ~/.wine.
  if (!load_error_.empty()) throw std::runtime_error(load_error_);
  ProcessLaunch launch;
  launch.argv = {"wine"};
  launch.argv.insert(launch.argv.end(), args.begin(), args.end());
  launch.env = WithVariables(wine_env_, vars);
  const std::string winedebug = LookupVariable(launch.env, "WINEDEBUG").value_or("");
  launch.env = WithVariables(launch.env, {{"WINEDEBUG", WithExceptionWarnings(winedebug)}});
  launch.fail_on_fatal_exception = true;
  launch.timeout = timeout;
  // Wine's loader, when it cannot start a program (seen on a busy machine), hands it to
  // its start program, which says so in this line and ends; the program never ran.
  launch.not_started_line =
      "Application could not be started, or no application associated with the specified file.";
  return launch;
}

std::string TestBed::SystemProgram(Arch arch, const std::string& exe) {
  return std::string(arch == Arch::kWin32 ? "C:\\windows\\syswow64\\" : "C:\\windows\\system32\\") +
         exe;
}

}  // namespace testbed
