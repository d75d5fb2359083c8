#include "standin_files.h"

#include <windows.h>

#include "win/unique_handle.h"

namespace reader_maker {
namespace {

using win::UniqueHandle;

UniqueHandle OpenFile(const std::wstring& path, DWORD access, DWORD disposition) {
  return UniqueHandle(CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}

std::wstring Variable(const wchar_t* name) {
  wchar_t value[MAX_PATH * 2];
  DWORD length = GetEnvironmentVariableW(name, value, static_cast<DWORD>(std::size(value)));
  if (length == 0 || length >= std::size(value)) return {};
  return std::wstring(value, length);
}

bool ReadWhole(const std::wstring& path, std::string& content) {
  UniqueHandle file = OpenFile(path, GENERIC_READ, OPEN_EXISTING);
  if (!file) return false;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr) && got > 0) content.append(chunk, got);
  return true;
}

void WriteWhole(const std::wstring& path, const std::string& content) {
  UniqueHandle file = OpenFile(path, GENERIC_WRITE, CREATE_ALWAYS);
  if (!file) return;
  DWORD written = 0;
  WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
}

}  // namespace

Answer NextAnswer(Entry entry) {
  const std::wstring path = Variable(L"READER_STANDIN_SCRIPT");
  std::string script;
  if (!path.empty() && !ReadWhole(path, script)) AppendLog(ErrorLogLine("file cannot be read"));
  Decision decision = Decide(script, entry);
  for (const std::string& error : decision.errors) AppendLog(ErrorLogLine(error));
  if (decision.fromScript) WriteWhole(path, decision.rest);
  return decision.answer;
}

void AppendLog(const std::string& line) {
  const std::wstring path = Variable(L"READER_STANDIN_LOG");
  if (path.empty()) return;
  UniqueHandle file = OpenFile(path, FILE_APPEND_DATA, OPEN_ALWAYS);
  if (!file) return;
  const std::string record = line + "\r\n";
  DWORD written = 0;
  WriteFile(file.get(), record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
}

namespace {

struct Response {
  const Answer& answer;
  const std::function<std::string()>& respond;
  DWORD caller;
};

// Waits for `handle` (or only for the time when there is none) for at most `ms`; with
// `pump`, dispatching the thread's messages meanwhile, as a library with a window does.
void Wait(HANDLE handle, DWORD ms, bool pump) {
  if (!pump) {
    if (handle) WaitForSingleObject(handle, ms);
    else if (ms > 0) Sleep(ms);
    return;
  }
  const DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    const DWORD waited = GetTickCount() - start;
    if (ms != INFINITE && waited >= ms) return;
    const DWORD woke =
        MsgWaitForMultipleObjects(handle ? 1 : 0, &handle, FALSE, ms == INFINITE ? INFINITE : ms - waited, QS_ALLINPUT);
    if (handle && woke == WAIT_OBJECT_0) return;
  }
}

void RespondHere(const Response& response, bool pump) {
  Wait(nullptr, response.answer.delayMs, pump);
  std::string line = response.respond();
  if (GetCurrentThreadId() != response.caller) line += LibraryThreadNote();
  AppendLog(line);
}

DWORD WINAPI RespondOnThread(void* response) {
  RespondHere(*static_cast<const Response*>(response), false);
  return 0;
}

}  // namespace

void Respond(const Answer& answer, const std::function<std::string()>& respond) {
  Response response{answer, respond, GetCurrentThreadId()};
  if (answer.ownThread) {
    UniqueHandle thread(CreateThread(nullptr, 0, RespondOnThread, &response, 0, nullptr));
    if (thread) {
      Wait(thread.get(), INFINITE, answer.pump);
      return;
    }
  }
  RespondHere(response, answer.pump);
}

}  // namespace reader_maker
