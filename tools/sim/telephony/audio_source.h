#pragma once
// Where the simulator's A-law stream comes from: a tone it encodes itself, or a raw
// A-law file played in a loop. Each connection has its own source, so its stream is
// continuous across its listening periods.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace telsim {

inline constexpr int kSampleRate = 8000;  // bytes (samples) a second

class AudioSource {
 public:
  virtual ~AudioSource() = default;
  virtual void Fill(uint8_t* out, std::size_t count) = 0;
};

// A sine of `hz` with peak `amplitude` (of 32767), encoded with G.711 A-law.
class ToneSource : public AudioSource {
 public:
  ToneSource(double hz, int amplitude);
  void Fill(uint8_t* out, std::size_t count) override;

 private:
  double hz_;
  int amplitude_;
  uint64_t sample_ = 0;
};

// The bytes of a raw A-law file, from its start again after its end.
class LoopSource : public AudioSource {
 public:
  explicit LoopSource(std::shared_ptr<const std::vector<uint8_t>> bytes);
  void Fill(uint8_t* out, std::size_t count) override;

 private:
  std::shared_ptr<const std::vector<uint8_t>> bytes_;
  std::size_t pos_ = 0;
};

using SourceFactory = std::function<std::unique_ptr<AudioSource>()>;

// Reads a whole raw A-law file; throws std::runtime_error when it is unreadable or empty.
std::shared_ptr<const std::vector<uint8_t>> LoadRawFile(const std::string& path);

}  // namespace telsim
