#pragma once
// Where the administrator's allowlist of page origins comes from: the policy value
// HKLM\Software\Policies\<maker>\DeviceBridge\AllowedOrigins (64-bit view), the same
// value under the installer's HKLM\Software\<maker>\DeviceBridge (the program's own view)
// (REG_MULTI_SZ, or REG_SZ with spaces or semicolons between the origins) and
// allowed-origins.txt beside the
// program (one origin a line, # starts a comment).
#include <string>
#include <string_view>
#include <vector>

namespace devicebridge {

std::vector<std::string> PolicyOrigins();
std::vector<std::string> FileOrigins(const std::wstring& path);

}  // namespace devicebridge
