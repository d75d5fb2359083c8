#pragma once
// The host's log: one record a line on standard output, fields separated by a TAB,
// UTF-8, each line written with one WriteFile so that a driver reading the stream live
// (or the debugger parent relaying it) always sees whole lines, in order.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace host {

void WriteRecord(std::initializer_list<std::string_view> fields);
void WriteRecord(const std::vector<std::string>& fields);

// Writes bytes that already form one or more lines (the debugger relays them as is).
void WriteRaw(std::string_view bytes);

// Wide text (file names, ProgIDs, COM names) as UTF-8 for a log field.
std::string Narrow(const wchar_t* text, size_t length);
std::string Narrow(const std::wstring& text);
std::wstring Widen(const std::string& utf8);

}  // namespace host
