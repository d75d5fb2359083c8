#pragma once
// A whole file's bytes, by its wide path.
#include <string>

namespace devicebridge {

bool ReadWholeFile(const std::wstring& path, std::string& bytes);

}  // namespace devicebridge
