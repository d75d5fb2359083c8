#include "static_files.h"

namespace bridge {
namespace {

struct ServedFolder {
  std::string_view url_prefix;
  std::string_view folder;
};
const ServedFolder kFolders[] = {
    {"/examples/bridge/", "examples/bridge/"},
    {"/bridge/client/", "bridge/client/"},
};

struct ContentType {
  std::string_view extension;
  const char* type;
};
const ContentType kTypes[] = {
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".png", "image/png"},
};

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A plain file name: letters, digits, '-', '_' and dots, not starting with a dot.
bool IsPlainName(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  for (char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.';
    if (!plain) return false;
  }
  return name.find("..") == std::string_view::npos;
}

}  // namespace

std::optional<StaticFile> MapStaticFile(std::string_view target) {
  const size_t query = target.find_first_of("?#");
  if (query != std::string_view::npos) target = target.substr(0, query);
  for (const auto& folder : kFolders) {
    if (target.substr(0, folder.url_prefix.size()) != folder.url_prefix) continue;
    const std::string_view name = target.substr(folder.url_prefix.size());
    if (!IsPlainName(name)) return std::nullopt;
    for (const auto& type : kTypes) {
      if (EndsWith(name, type.extension)) {
        return StaticFile{std::string(folder.folder) + std::string(name), type.type};
      }
    }
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace bridge
