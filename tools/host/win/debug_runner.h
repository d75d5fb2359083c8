#pragma once
// `--debug`: the host runs the script in a child copy of itself that it debugs
// (DEBUG_ONLY_THIS_PROCESS). Each OUTPUT_DEBUG_STRING_EVENT is logged with its exact
// bytes; the child's log comes through a pipe and is relayed line by line, so debugger
// output and log records come out of one stream in the order they happened.
#include <string>

namespace host {

// The flag the parent passes to the child it debugs; not for scripts to use.
inline constexpr wchar_t kDebuggeeFlag[] = L"--debuggee";

// Returns the child's exit code, or 1 when the child could not be started.
int RunUnderDebugger(const std::wstring& script_path);

}  // namespace host
