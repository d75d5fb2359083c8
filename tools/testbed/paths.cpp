#include "testbed/paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "simcore/serial_line.h"

namespace testbed {

std::string ToWindowsPath(const fs::path& unix_path) {
  std::string p = fs::absolute(unix_path).lexically_normal().string();
  std::string out = "Z:";
  for (char c : p) out += c == '/' ? '\\' : c;
  // "/" itself, or a trailing slash from normalising a directory, needs no end mark.
  if (out.size() > 3 && out.back() == '\\') out.pop_back();
  return out;
}

bool SameWindowsPath(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

namespace {

// True when the component is already a DOS 8.3 name, so that its short form is itself.
bool IsShortName(const std::string& name) {
  const size_t dot = name.find('.');
  const std::string base = name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string::npos) return false;
  return name.find_first_of(" +,;=[]") == std::string::npos;
}

}  // namespace

bool IsShortPathOf(const std::string& registered, const std::string& long_path) {
  std::vector<std::string> parts;
  for (size_t start = 3; start <= long_path.size();) {  // after "Z:\"
    size_t end = long_path.find('\\', start);
    if (end == std::string::npos) end = long_path.size();
    parts.push_back(long_path.substr(start, end - start));
    start = end + 1;
  }
  bool all_short = true;
  for (const std::string& part : parts) all_short = all_short && IsShortName(part);
  if (all_short) return SameWindowsPath(registered, long_path);
  const std::string name = "\\" + (parts.empty() ? std::string() : parts.back());
  return IsShortName(name.substr(1)) && registered.size() >= name.size() &&
         SameWindowsPath(registered.substr(registered.size() - name.size()), name);
}

TempDir::TempDir(const std::string& label) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/testbed-";
  for (char c : label) pattern += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  pattern += "-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) {
    throw std::runtime_error("mkdtemp " + pattern + ": " + std::strerror(errno));
  }
  path_ = buf.data();
}

TempDir::TempDir(TempDir&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }

TempDir::~TempDir() {
  if (path_.empty()) return;
  if (std::getenv("TESTBED_KEEP_TEMP")) {
    std::cerr << "testbed: kept " << path_ << "\n";
    return;
  }
  std::error_code ec;
  fs::remove_all(path_, ec);
}

fs::path TempDir::WriteFile(const std::string& name, const std::string& content) const {
  fs::path p = path_ / name;
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << content;
  f.close();
  if (!f) throw std::runtime_error("cannot write " + p.string());
  return p;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool AppendLine(const fs::path& path, const std::string& line) {
  const std::string text = line.empty() || line.back() != '\n' ? line + "\n" : line;
  const simcore::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
  if (fd.get() < 0) return false;
  return ::write(fd.get(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace testbed
