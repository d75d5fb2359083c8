#pragma once
// Driving the container host (tools/host, host.exe): a script of one command a line in,
// a log of TAB-separated records out. A run either goes to its end (RunHost) or is
// followed live (LiveHost), so a test can act when the script reaches a `signal` line.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testbed/paths.h"
#include "testbed/process.h"
#include "testbed/test_bed.h"

namespace testbed {

// One log line: its kind ("result", "event", "error", ...) and the fields after it.
struct LogRecord {
  std::string kind;
  std::vector<std::string> fields;
  std::string line;
  // The field, or "" when the record has fewer.
  const std::string& field(size_t i) const;
};

LogRecord ParseLogLine(std::string_view line);
std::vector<LogRecord> ParseLog(std::string_view text);

class HostScript {
 public:
  HostScript() = default;
  HostScript(std::initializer_list<std::string> lines) : lines_(lines) {}
  HostScript& Add(const std::string& line);
  HostScript& Add(const HostScript& more);
  std::string Text() const;

 private:
  std::vector<std::string> lines_;
};

struct HostOptions {
  bool debug = false;  // --debug: the host also logs the control's debugger output
  Duration timeout{60000};
  Variables vars;  // e.g. {"LANG", "zh_CN.UTF-8"}
};

// The records of a run and questions about them.
class HostLog {
 public:
  HostLog() = default;
  explicit HostLog(std::vector<LogRecord> records) : records_(std::move(records)) {}

  const std::vector<LogRecord>& records() const { return records_; }
  // Records of that kind whose first field is `name` (any first field when empty).
  std::vector<LogRecord> All(const std::string& kind, const std::string& name = "") const;
  size_t Count(const std::string& kind, const std::string& name = "") const;
  // The second field of every `result` and `error` record of the method, in order:
  // the variant of a result ("bstr:\"00\"", "bool:-1"), or "error 0x<hr>".
  std::vector<std::string> Outcomes(const std::string& method) const;
  // The kinds and first fields of the records in order ("result DecToHex0", ...).
  std::vector<std::string> Sequence() const;
  bool Done() const;
  // The whole log, for failure messages.
  std::string Text() const;

 private:
  std::vector<LogRecord> records_;
};

struct HostRun {
  ProcessLaunch launch;
  ProcessResult process;
  HostLog log;
  // Command, exit and output, for failure messages.
  std::string Describe() const { return process.Describe(launch); }
};

// Checks (gtest) that a host run went to its end: exit code 0, the log's "done", and no
// "crash" record (a control's call that raised an exception the host caught).
void ExpectRanToItsEnd(const HostRun& run);

// Writes the script into the directory and runs host.exe of the arch on it.
HostRun RunHost(Arch arch, const HostScript& script, const TempDir& dir,
                const HostOptions& options = {});

// A host run followed line by line.
class LiveHost {
 public:
  LiveHost(Arch arch, const HostScript& script, const TempDir& dir,
           const HostOptions& options = {});

  // Reads on until a record of that kind (and first field, when given) arrives; nothing
  // when the time passes or the host ends first.
  std::optional<LogRecord> WaitFor(const std::string& kind, const std::string& name,
                                   Duration timeout);
  // Waits for the end and returns everything.
  HostRun Finish();
  // Ends the host now (a test that cannot go on) and returns what it wrote.
  HostRun Abort();
  // The records read so far.
  const std::vector<LogRecord>& records() const { return records_; }

 private:
  HostRun Collect(ProcessResult result);

  ProcessLaunch launch_;
  LiveProcess process_;
  std::vector<LogRecord> records_;
};

}  // namespace testbed
