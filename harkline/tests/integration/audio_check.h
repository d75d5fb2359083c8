#pragma once
// What the wave mapper wrote into the ALSA file sink (16-bit little-endian PCM, 8 kHz,
// mono) compared with the G.711 A-law decoding of the bytes the simulator sent.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace harkline_it {

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
// The samples of a raw PCM file; empty when there is none.
std::vector<int16_t> ReadPcm(const std::filesystem::path& path);

struct AudioMatch {
  size_t matched = 0;       // samples equal to the decoding of the bytes sent, in order
  size_t silence_gaps = 0;  // runs of silence found between matching samples
  bool rest_silent = true;  // nothing but silence after the last matching sample
  std::string mismatch;     // where sound other than the stream shows, when it does
};

// Walks the played samples against the decoding of `sent` as far as they agree. Once
// started, the device plays silence (zero samples) whenever nothing is queued: after
// the stream (or after the stop that cut it off) until it is closed, and, with
// `allow_gaps`, before the stream and wherever a block arrived after the one before had
// played out. No A-law code decodes to zero, so a zero sample is never part of the
// stream; anything else that differs from it is a fault.
AudioMatch MatchPlayed(const std::vector<int16_t>& played, const std::vector<uint8_t>& sent,
                       bool allow_gaps);

}  // namespace harkline_it
