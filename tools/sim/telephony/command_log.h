#pragma once
// The 8-byte commands as they arrive on a connection: cut out of the byte stream
// however TCP splits it, named, and shown exactly.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace telsim {

using Command = std::array<uint8_t, 8>;

enum class CommandKind { kListenTele, kListenStop, kStopTele, kInsertVoc, kUnknown };

// Collects bytes and hands out every complete 8-byte command in order.
class CommandSplitter {
 public:
  std::vector<Command> Feed(const uint8_t* data, std::size_t length);
  // Bytes of a command not yet complete.
  const std::vector<uint8_t>& pending() const { return pending_; }

 private:
  std::vector<uint8_t> pending_;
};

CommandKind KindOf(const Command& command);
const char* KindName(CommandKind kind);

// "30 30 30 35 30 30 30 30 |00050000| ListenTele": the hex of every byte, the bytes as
// text (anything not printable ASCII shown as '.'), and the command's name.
std::string DescribeCommand(const Command& command);

// Upper-case hex of bytes separated by blanks.
std::string HexBytes(const uint8_t* data, std::size_t length);

}  // namespace telsim
