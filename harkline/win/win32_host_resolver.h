#pragma once
// Host-name resolution through the socket layer's blocking lookup.
#include <winsock2.h>

#include "harkline/core/host_resolver.h"

namespace harkline {

class Win32HostResolver final : public HostResolver {
 public:
  std::optional<Ipv4Address> Resolve(const std::string& hostName) override;
};

}  // namespace harkline
