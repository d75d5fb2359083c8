#include "audio_source.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "alaw.h"

namespace telsim {

ToneSource::ToneSource(double hz, int amplitude) : hz_(hz), amplitude_(amplitude) {}

void ToneSource::Fill(uint8_t* out, std::size_t count) {
  constexpr double kTwoPi = 6.283185307179586;
  for (std::size_t i = 0; i < count; ++i, ++sample_) {
    // The phase is reduced per period, so a long run keeps full precision.
    const double period = kSampleRate / hz_;
    const double phase = std::fmod(static_cast<double>(sample_), period) / period;
    const long value = std::lround(amplitude_ * std::sin(kTwoPi * phase));
    out[i] = alaw::Encode(static_cast<int16_t>(value));
  }
}

LoopSource::LoopSource(std::shared_ptr<const std::vector<uint8_t>> bytes) : bytes_(std::move(bytes)) {}

void LoopSource::Fill(uint8_t* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = (*bytes_)[pos_];
    pos_ = (pos_ + 1) % bytes_->size();
  }
}

std::shared_ptr<const std::vector<uint8_t>> LoadRawFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  auto bytes = std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                      std::istreambuf_iterator<char>());
  if (bytes->empty()) throw std::runtime_error(path + " is empty");
  return bytes;
}

}  // namespace telsim
