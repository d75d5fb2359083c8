#pragma once
// Paths between the two worlds, and scratch directories for tests.
#include <filesystem>
#include <string>
#include <vector>

namespace testbed {

namespace fs = std::filesystem;

// The Windows name Wine gives a Unix path through its Z: drive ("/tmp/a b" ->
// "Z:\tmp\a b"). The path is made absolute first.
std::string ToWindowsPath(const fs::path& unix_path);

// Windows paths name the same file whatever the case of their letters.
bool SameWindowsPath(const std::string& a, const std::string& b);

// Whether `registered` can be the short (8.3) form of the Windows path `long_path`
// ("Z:\..."), as registration writes a DLL's path: where every component of the long
// path is an 8.3 name already, the short path is the long one; otherwise its names are
// the system's own, and it must still end in the file's name when that is an 8.3 name.
bool IsShortPathOf(const std::string& registered, const std::string& long_path);

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it at the end
// unless TESTBED_KEEP_TEMP is set (then its path is printed to stderr for a look).
class TempDir {
 public:
  explicit TempDir(const std::string& label = "test");
  TempDir(TempDir&& other) noexcept;
  TempDir& operator=(TempDir&&) = delete;
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }
  // Writes the file (binary, replacing it) and returns its path.
  fs::path WriteFile(const std::string& name, const std::string& content) const;

 private:
  fs::path path_;
};

std::string ReadFile(const fs::path& path);
// Adds one line to the end of a file (created when missing) in a single write to a file
// opened for appending, so that lines of tests running side by side never interleave.
// False when the file cannot be written.
bool AppendLine(const fs::path& path, const std::string& line);
// The lines of a text (a file's, a program's output) without their line ends, LF or CR LF.
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace testbed
