// devicebridge.exe: serves the suite's controls to pages in any browser over a
// WebSocket on the loopback address, each page in an apartment of its own.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "core/command_line.h"
#include "core/control_list.h"
#include "local_memory.h"
#include "log_file.h"
#include "origin_sources.h"
#include "server.h"
#include "tray_icon.h"
#include "wide_text.h"

namespace devicebridge {
namespace {

std::wstring ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::vector<std::string> Arguments() {
  int count = 0;
  const LocalMemory<LPWSTR> argv(CommandLineToArgvW(GetCommandLineW(), &count));
  std::vector<std::string> args;
  for (int i = 1; argv && i < count; ++i) args.push_back(ToUtf8(std::wstring(argv.get()[i])));
  return args;
}

// A started program has a console or a redirected stream to tell (a test, a script);
// one started from the desktop has neither and is told in a box.
void Tell(const std::string& text, bool error) {
  const HANDLE stream = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (stream && stream != INVALID_HANDLE_VALUE) {
    const std::string line = text + "\n";
    DWORD written = 0;
    if (WriteFile(stream, line.data(), static_cast<DWORD>(line.size()), &written, nullptr)) return;
  }
  if (error) {
    MessageBoxW(nullptr, ToWide(text).c_str(), L"devicebridge", MB_OK | MB_ICONERROR);
  }
}

int Run() {
  const bridge::ParsedOptions parsed = bridge::ParseCommandLine(Arguments());
  if (!parsed.options) {
    Tell(parsed.error + "\n" + bridge::kUsage, true);
    return 2;
  }
  const bridge::Options& options = *parsed.options;
  const std::wstring folder = ProgramFolder();

  // Nothing is allowed unless the administrator, the command line or --examples says so.
  bridge::OriginAllowlist origins;
  for (const auto& origin : PolicyOrigins()) origins.Add(origin);
  for (const auto& origin : FileOrigins(folder + L"allowed-origins.txt")) origins.Add(origin);
  for (const auto& origin : options.allow_origins) origins.Add(origin);
  if (options.examples) {
    for (const auto& origin : bridge::ExampleOrigins(options.port)) origins.Add(origin);
  }

  LogFile log;
  TrayIcon* tray_for_server = nullptr;
  ServerConfig config;
  config.port = options.port;
  config.origins = origins;
  config.examples = options.examples;
  config.files_root = folder;
  config.controls = &bridge::ControlList::Suite();
  config.log = &log;
  config.pages_changed = [&tray_for_server](std::size_t pages) {
    if (tray_for_server) tray_for_server->SetPages(pages);
  };
  Server server(std::move(config));
  TrayIcon tray([&server] { server.Stop(); });
  tray_for_server = &tray;
  std::string error;
  if (!server.Start(error)) {
    Tell(error, true);
    return 1;
  }
  // The process ID lets a script close the bridge as the session's end would.
  Tell("devicebridge listening on 127.0.0.1:" + std::to_string(options.port) + ", process " +
           std::to_string(GetCurrentProcessId()),
       false);
  for (const auto& rejected : origins.rejected()) Tell("allowlist: dropped " + rejected, true);
  tray.Run();
  server.Stop();
  tray_for_server = nullptr;
  return 0;
}

}  // namespace
}  // namespace devicebridge

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    return devicebridge::Run();
  } catch (...) {
    return 3;
  }
}
