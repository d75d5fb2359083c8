#pragma once
// An IPv4 address and the dotted form that is taken as an address instead of a name.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace harkline {

struct Ipv4Address {
  std::array<uint8_t, 4> octets{};  // in network order: "127.0.0.1" is {127, 0, 0, 1}
  bool operator==(const Ipv4Address& other) const { return octets == other.octets; }
};

// "a.b.c.d" with four decimal parts of 0 to 255. Anything else (a name, or a number
// form such as "127.1" or "010.0.0.1" whose meaning differs between resolvers) is not
// taken as an address and goes to the host-name resolver.
std::optional<Ipv4Address> ParseDottedIpv4(std::string_view text);

}  // namespace harkline
