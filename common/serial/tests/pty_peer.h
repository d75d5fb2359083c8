#pragma once
// The far end of a serial line for tests: a pseudo-terminal in raw mode. The slave's path
// is what a COM port of the Wine prefix is mapped to; the test reads and writes the master.
// The slave stays open here too, so the line does not hang up while the Windows side
// closes and reopens its port.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace serial_test {

class PtyPeer {
 public:
  PtyPeer();  // throws std::runtime_error
  ~PtyPeer();
  PtyPeer(const PtyPeer&) = delete;
  PtyPeer& operator=(const PtyPeer&) = delete;

  const std::string& SlavePath() const { return slave_path_; }
  void Write(const std::vector<uint8_t>& bytes);  // throws std::runtime_error
  // Up to `count` bytes, as many as come within the time.
  std::vector<uint8_t> Read(size_t count, int timeout_ms);

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slave_path_;
};

}  // namespace serial_test
