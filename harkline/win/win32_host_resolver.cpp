#include "win32_host_resolver.h"

#include <cstring>

namespace harkline {

std::optional<Ipv4Address> Win32HostResolver::Resolve(const std::string& hostName) {
  if (hostName.empty() || hostName.size() > kMaxHostNameBytes) return std::nullopt;
  const hostent* host = gethostbyname(hostName.c_str());
  if (!host || host->h_addrtype != AF_INET || host->h_length != 4 || !host->h_addr_list || !host->h_addr_list[0])
    return std::nullopt;
  Ipv4Address address;
  std::memcpy(address.octets.data(), host->h_addr_list[0], 4);
  return address;
}

}  // namespace harkline
