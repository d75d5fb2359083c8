#pragma once
// What one page, and all pages together, may hold of the bridge.
#include <cstddef>

namespace bridge {

struct Limits {
  std::size_t message_bytes = 65536;  // a longer message closes the connection (1009)
  std::size_t connections = 64;       // more are refused at the upgrade (503)
  std::size_t objects = 16;           // objects alive on one connection
  std::size_t pending_calls = 32;     // requests of one connection waiting to run
};

}  // namespace bridge
