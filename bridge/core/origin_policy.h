#pragma once
// Who may open a connection: the page's Origin must be on the allowlist, and the Host
// header must name the bridge's own loopback address and port (a page on a DNS name
// that resolves to 127.0.0.1 cannot reach the bridge).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bridge {

// An origin in the one spelling the allowlist compares: scheme and host in lower case,
// the scheme's default port (http, ws: 80; https, wss: 443) and a trailing "/" left out.
// Empty for anything that is not "scheme://host[:port]" (a path, a query, user
// information, a port outside 1..65535, "null", an empty text).
std::optional<std::string> NormalizeOrigin(std::string_view origin);

class OriginAllowlist {
 public:
  // Origins as "scheme://host[:port]"; compared with scheme and host in lower case and
  // the scheme's default port left out. Malformed entries are dropped (see rejected()).
  explicit OriginAllowlist(const std::vector<std::string>& origins = {});
  void Add(std::string_view origin);
  bool Allows(std::string_view origin) const;  // an empty or "null" origin never
  const std::vector<std::string>& origins() const { return origins_; }
  const std::vector<std::string>& rejected() const { return rejected_; }

 private:
  std::vector<std::string> origins_;
  std::vector<std::string> rejected_;
};

// "127.0.0.1:<port>" or "localhost:<port>" (case-insensitive), nothing else.
bool IsBridgeHost(std::string_view hostHeader, unsigned short port);

// The origins of the bridge's own example pages, served from its own address.
std::vector<std::string> ExampleOrigins(unsigned short port);

}  // namespace bridge
