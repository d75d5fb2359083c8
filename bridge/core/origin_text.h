#pragma once
// The administrator's lists of origins as text: a policy's REG_SZ value, one string of
// a REG_MULTI_SZ, or the file beside the program.
#include <string>
#include <string_view>
#include <vector>

namespace bridge {

// The origins in one string: separated by spaces, tabs, semicolons or line breaks.
std::vector<std::string> SplitOrigins(std::string_view text);

// allowed-origins.txt: one origin a line (or several, split as above), '#' starts a
// comment, a UTF-8 byte-order mark at the start is skipped.
std::vector<std::string> OriginsOfFile(std::string_view bytes);

}  // namespace bridge
