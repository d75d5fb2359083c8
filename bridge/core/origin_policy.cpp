#include "origin_policy.h"

#include <algorithm>
#include <cstdint>

#include "ascii.h"

namespace bridge {
namespace {

struct DefaultPort {
  std::string_view scheme;
  unsigned port;
};
constexpr DefaultPort kDefaultPorts[] = {{"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443}};

bool IsSchemeChar(char c) { return ascii::IsAlpha(c) || ascii::IsDigit(c) || c == '+' || c == '-' || c == '.'; }
bool IsHostChar(char c) { return ascii::IsAlpha(c) || ascii::IsDigit(c) || c == '-' || c == '.' || c == '_'; }
bool IsIpv6Char(char c) {
  return ascii::IsDigit(c) || (ascii::Lower(c) >= 'a' && ascii::Lower(c) <= 'f') || c == ':' || c == '.';
}

// 1..65535 in decimal digits only (leading zeros allowed, as URLs allow them).
std::optional<unsigned> ParsePort(std::string_view digits) {
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (!ascii::IsDigit(c)) return std::nullopt;
    value = value * 10 + unsigned(c - '0');
  }
  if (value < 1 || value > 65535) return std::nullopt;
  return unsigned(value);
}

bool IsValidScheme(std::string_view scheme) {
  return !scheme.empty() && ascii::IsAlpha(scheme.front()) && std::all_of(scheme.begin(), scheme.end(), IsSchemeChar);
}

bool IsValidHost(std::string_view host) {
  if (host.empty()) return false;
  if (host.front() == '[')
    return host.size() > 2 && host.back() == ']' && std::all_of(host.begin() + 1, host.end() - 1, IsIpv6Char);
  return std::all_of(host.begin(), host.end(), IsHostChar);
}

}  // namespace

std::optional<std::string> NormalizeOrigin(std::string_view origin) {
  const std::size_t separator = origin.find("://");
  if (separator == std::string_view::npos) return std::nullopt;
  const std::string scheme = ascii::ToLower(origin.substr(0, separator));
  if (!IsValidScheme(scheme)) return std::nullopt;
  std::string_view authority = origin.substr(separator + 3);
  if (!authority.empty() && authority.back() == '/') authority.remove_suffix(1);

  // The host ends where the port begins; an IPv6 literal's own colons are inside [].
  std::size_t hostEnd = 0;
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    hostEnd = close + 1;
  }
  const std::size_t colon = authority.find(':', hostEnd);
  if (hostEnd != 0 && colon != std::string_view::npos && colon != hostEnd) return std::nullopt;
  const std::string host = ascii::ToLower(authority.substr(0, colon));
  if (!IsValidHost(host)) return std::nullopt;

  std::string normalized = scheme + "://" + host;
  if (colon != std::string_view::npos) {
    const std::optional<unsigned> port = ParsePort(authority.substr(colon + 1));
    if (!port) return std::nullopt;
    const bool isDefault = std::any_of(std::begin(kDefaultPorts), std::end(kDefaultPorts),
                                       [&](const DefaultPort& d) { return d.scheme == scheme && d.port == *port; });
    if (!isDefault) normalized += ":" + std::to_string(*port);
  }
  return normalized;
}

OriginAllowlist::OriginAllowlist(const std::vector<std::string>& origins) {
  for (const std::string& origin : origins) Add(origin);
}

void OriginAllowlist::Add(std::string_view origin) {
  const std::optional<std::string> normalized = NormalizeOrigin(origin);
  if (!normalized) {
    rejected_.emplace_back(origin);
    return;
  }
  if (std::find(origins_.begin(), origins_.end(), *normalized) == origins_.end()) origins_.push_back(*normalized);
}

bool OriginAllowlist::Allows(std::string_view origin) const {
  // "null" (a file, a sandboxed frame, an opaque origin) and an empty origin are not
  // origins at all, so they never normalise and are never allowed.
  const std::optional<std::string> normalized = NormalizeOrigin(origin);
  return normalized && std::find(origins_.begin(), origins_.end(), *normalized) != origins_.end();
}

bool IsBridgeHost(std::string_view hostHeader, unsigned short port) {
  const std::string suffix = ":" + std::to_string(port);
  for (std::string_view name : {std::string_view("127.0.0.1"), std::string_view("localhost")}) {
    if (ascii::EqualNoCase(hostHeader, std::string(name) + suffix)) return true;
    // A browser leaves the scheme's default port out of the Host header.
    if (port == 80 && ascii::EqualNoCase(hostHeader, name)) return true;
  }
  return false;
}

std::vector<std::string> ExampleOrigins(unsigned short port) {
  // As a browser spells them: port 80 is http's default and left out.
  const std::string suffix = port == 80 ? "" : ":" + std::to_string(port);
  return {"http://127.0.0.1" + suffix, "http://localhost" + suffix};
}

}  // namespace bridge
