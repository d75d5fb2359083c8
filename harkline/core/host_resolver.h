#pragma once
// Host-name resolution for ConnectSvr. It blocks the calling thread until the name
// service answers, as the connect request always has.
#include <cstddef>
#include <optional>
#include <string>

#include "harkline/core/ipv4_address.h"

namespace harkline {

class HostResolver {
 public:
  virtual ~HostResolver() = default;
  // The first IPv4 address of `hostName` (code-page-936 bytes, no NUL, at most
  // kMaxHostNameBytes long), or nothing when it cannot be resolved.
  virtual std::optional<Ipv4Address> Resolve(const std::string& hostName) = 0;
};

// A DNS name is at most 253 characters; a longer text is never handed to a resolver.
inline constexpr std::size_t kMaxHostNameBytes = 255;

}  // namespace harkline
