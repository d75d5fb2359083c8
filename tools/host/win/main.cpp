// host.exe [--debug] <script-file>
// host.exe --page <file.html> [--time <ms>] [--value <id>=<text>]...
// A container for ActiveX controls that drives them from a script file, or runs an HTML
// page's objects and scripts, and logs what they do (calls, results, errors, events,
// message boxes, alerts, debugger output) on standard output.
#include <windows.h>
#include <ole2.h>

#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "../core/script.h"
#include "debug_runner.h"
#include "log_writer.h"
#include "box_log.h"
#include "container/message_box_watch.h"
#include "page_runner.h"
#include "script_runner.h"
#include "win/unique_handle.h"

namespace host {
namespace {

constexpr DWORD kMaxScriptBytes = 16u << 20;

int ReportScriptError(int line, const std::string& reason) {
  WriteRecord({"scripterror", std::to_string(line), reason});
  return kExitScriptError;
}

bool ReadWholeFile(const std::wstring& path, std::string& bytes, DWORD& error) {
  win::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  if (!file || !GetFileSizeEx(file.get(), &size)) {
    error = GetLastError();
    return false;
  }
  if (size.QuadPart > kMaxScriptBytes) {
    error = ERROR_FILE_TOO_LARGE;
    return false;
  }
  bytes.assign(static_cast<size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  if (!bytes.empty() &&
      (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
       read != bytes.size())) {
    error = GetLastError();
    return false;
  }
  return true;
}

// Reads a whole input file; on failure reports it as a script error on line 0.
bool ReadInput(const std::wstring& path, std::string& bytes, int& exit_code) {
  DWORD error = 0;
  if (ReadWholeFile(path, bytes, error)) return true;
  exit_code = ReportScriptError(0, "cannot read " + Narrow(path) + ": " +
                                       FormatHresult(HRESULT_FROM_WIN32(error)));
  return false;
}

// Runs `body` in an STA on this thread, with OLE's drag-and-drop and clipboard support
// and the message-box watch, as in a browser.
int RunInOle(const std::function<int()>& body) {
  const HRESULT hr = OleInitialize(nullptr);
  if (FAILED(hr)) {
    WriteRecord({"fail", "oleinitialize", FormatHresult(hr)});
    return 1;
  }
  int exit_code;
  {
    BoxLog box_log;
    container::MessageBoxWatch boxes(box_log);
    if (!boxes.active()) {
      WriteRecord({"fail", "msgboxhook", FormatHresult(HRESULT_FROM_WIN32(GetLastError()))});
    }
    exit_code = body();
  }
  OleUninitialize();
  return exit_code;
}

int RunScript(const std::wstring& path) {
  std::string source;
  int exit_code = 0;
  if (!ReadInput(path, source, exit_code)) return exit_code;
  Script script;
  ScriptError parse_error;
  if (!ParseScript(source, script, parse_error)) {
    return ReportScriptError(parse_error.line, parse_error.reason);
  }
  return RunInOle([&] { return ScriptRunner(script).Run(); });
}

int RunPage(const std::wstring& path, const PageOptions& options) {
  std::string html;
  int exit_code = 0;
  if (!ReadInput(path, html, exit_code)) return exit_code;
  Page page;
  PageError page_error;
  if (!ParsePage(html, page, page_error)) return ReportScriptError(page_error.line, page_error.reason);
  return RunInOle([&] {
    const int code = PageRunner(page, options).Run();
    WriteRecord({"done"});
    return code;
  });
}

int Usage() {
  return ReportScriptError(0, "usage: host.exe [--debug] <script-file> | host.exe --page <file.html> "
                              "[--time <ms>] [--value <id>=<text>]... [--click <id>]...");
}

// --page <file> [--time <ms>] [--value <id>=<text>]... [--click <id>]...
int PageMode(const std::vector<std::wstring>& args) {
  PageOptions options;
  std::wstring file;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == L"--time" && i + 1 < args.size()) {
      wchar_t* end = nullptr;
      const unsigned long ms = std::wcstoul(args[++i].c_str(), &end, 10);
      if (!end || *end) return Usage();
      options.timeMs = static_cast<DWORD>(ms);
    } else if (args[i] == L"--value" && i + 1 < args.size()) {
      const std::string value = Narrow(args[++i]);
      const size_t eq = value.find('=');
      if (eq == std::string::npos || eq == 0) return Usage();
      options.values.emplace_back(value.substr(0, eq), value.substr(eq + 1));
    } else if (args[i] == L"--click" && i + 1 < args.size()) {
      options.clicks.push_back(Narrow(args[++i]));
    } else if (file.empty() && args[i].rfind(L"--", 0) != 0) {
      file = args[i];
    } else {
      return Usage();
    }
  }
  if (file.empty()) return Usage();
  return RunPage(file, options);
}

}  // namespace
}  // namespace host

int wmain(int argc, wchar_t** argv) {
  std::vector<std::wstring> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == L"--page") return host::PageMode(args);
  if (args.size() == 2 && args[0] == L"--debug") return host::RunUnderDebugger(args[1]);
  if (args.size() == 2 && args[0] == host::kDebuggeeFlag) return host::RunScript(args[1]);
  if (args.size() == 1 && args[0].rfind(L"--", 0) != 0) return host::RunScript(args[0]);
  return host::Usage();
}
