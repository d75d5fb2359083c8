#include "testbed/host_script.h"

#include <gtest/gtest.h>

namespace testbed {
namespace {

ProcessLaunch HostLaunch(Arch arch, const HostScript& script, const TempDir& dir,
                     const HostOptions& options) {
  fs::path file = dir.WriteFile("host-script.txt", script.Text());
  std::vector<std::string> args{TestBed::Get().HostExe(arch).string()};
  if (options.debug) args.push_back("--debug");
  args.push_back(ToWindowsPath(file));
  ProcessLaunch launch = TestBed::Get().Wine(args, options.timeout, options.vars);
  launch.cwd = dir.path().string();
  return launch;
}

}  // namespace

const std::string& LogRecord::field(size_t i) const {
  static const std::string kNone;
  return i < fields.size() ? fields[i] : kNone;
}

LogRecord ParseLogLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  LogRecord r;
  r.line = std::string(line);
  size_t start = 0;
  bool first = true;
  for (;;) {
    size_t tab = line.find('\t', start);
    std::string part(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (first) {
      r.kind = std::move(part);
      first = false;
    } else {
      r.fields.push_back(std::move(part));
    }
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return r;
}

std::vector<LogRecord> ParseLog(std::string_view text) {
  std::vector<LogRecord> out;
  while (!text.empty()) {
    size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    if (!line.empty() && line != "\r") out.push_back(ParseLogLine(line));
    if (eol == std::string_view::npos) break;
    text.remove_prefix(eol + 1);
  }
  return out;
}

HostScript& HostScript::Add(const std::string& line) {
  lines_.push_back(line);
  return *this;
}

HostScript& HostScript::Add(const HostScript& more) {
  lines_.insert(lines_.end(), more.lines_.begin(), more.lines_.end());
  return *this;
}

std::string HostScript::Text() const {
  std::string text;
  for (const auto& l : lines_) text += l + "\n";
  return text;
}

std::vector<LogRecord> HostLog::All(const std::string& kind, const std::string& name) const {
  std::vector<LogRecord> out;
  for (const auto& r : records_) {
    if (r.kind == kind && (name.empty() || r.field(0) == name)) out.push_back(r);
  }
  return out;
}

size_t HostLog::Count(const std::string& kind, const std::string& name) const {
  return All(kind, name).size();
}

std::vector<std::string> HostLog::Outcomes(const std::string& method) const {
  std::vector<std::string> out;
  for (const auto& r : records_) {
    if (r.field(0) != method) continue;
    if (r.kind == "result") out.push_back(r.field(1));
    if (r.kind == "error") out.push_back("error " + r.field(1));
  }
  return out;
}

std::vector<std::string> HostLog::Sequence() const {
  std::vector<std::string> out;
  for (const auto& r : records_) out.push_back(r.fields.empty() ? r.kind : r.kind + " " + r.field(0));
  return out;
}

bool HostLog::Done() const { return !records_.empty() && records_.back().kind == "done"; }

void ExpectRanToItsEnd(const HostRun& run) {
  EXPECT_EQ(run.process.exit_code, 0) << run.Describe();
  EXPECT_TRUE(run.log.Done()) << run.Describe();
  EXPECT_EQ(run.log.Count("crash"), 0u) << run.Describe();
}

std::string HostLog::Text() const {
  std::string text;
  for (const auto& r : records_) text += r.line + "\n";
  return text;
}

HostRun RunHost(Arch arch, const HostScript& script, const TempDir& dir,
                const HostOptions& options) {
  HostRun run;
  run.launch = HostLaunch(arch, script, dir, options);
  run.process = RunProcess(run.launch);
  run.log = HostLog(ParseLog(run.process.out));
  return run;
}

LiveHost::LiveHost(Arch arch, const HostScript& script, const TempDir& dir,
                   const HostOptions& options)
    : launch_(HostLaunch(arch, script, dir, options)), process_(launch_) {
  process_.CloseStdin();
}

std::optional<LogRecord> LiveHost::WaitFor(const std::string& kind, const std::string& name,
                                           Duration timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto left = std::chrono::duration_cast<Duration>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    auto line = process_.ReadLine(left);
    if (!line) return std::nullopt;
    if (line->empty()) continue;
    records_.push_back(ParseLogLine(*line));
    const LogRecord& r = records_.back();
    if (r.kind == kind && (name.empty() || r.field(0) == name)) return r;
  }
}

HostRun LiveHost::Finish() { return Collect(process_.Wait()); }

HostRun LiveHost::Abort() { return Collect(process_.Stop()); }

HostRun LiveHost::Collect(ProcessResult result) {
  HostRun run;
  run.launch = launch_;
  run.process = std::move(result);
  // The whole of stdout, including the lines WaitFor has seen.
  run.log = HostLog(ParseLog(run.process.out));
  return run;
}

}  // namespace testbed
