#pragma once
// The sound output the audio player plays the server's A-law stream on. On Windows it is
// the waveOut family on the wave mapper; the device reports open, done and close as
// notifications that reach WaveOutNotifications on the control's thread.
//
// The notifications go to a target the shell owns (a hidden window of its own on
// Windows), not to the control's in-place window: a control that was created by script
// and never activated has no window, and its blocks must still come back.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace harkline {

// An open device, as the platform identifies it (an HWAVEOUT on Windows); 0 is none.
using WaveHandle = std::uintptr_t;
inline constexpr WaveHandle kNoWaveOut = 0;

// The player's own number for a block; the device hands it back in the block's done
// notification (on Windows it travels in the header's dwUser).
using BlockId = std::uint64_t;

// Format of the stream: G.711 A-law, 8000 samples a second, mono, one byte a sample. The
// fields are those of the platform's wave format record (WAVEFORMATEX), in its order.
struct WaveFormat {
  uint16_t formatTag = 6;  // WAVE_FORMAT_ALAW
  uint16_t channels = 1;
  uint32_t samplesPerSecond = 8000;
  uint32_t averageBytesPerSecond = 8000;
  uint16_t blockAlign = 1;
  uint16_t bitsPerSample = 8;
  uint16_t extraSize = 0;
};

// The device's own record of one block (a WAVEHDR on Windows), made by PrepareHeader.
class BlockHeader {
 public:
  virtual ~BlockHeader() = default;
};

// One queued buffer: the block's own copy of the received bytes and the device's header
// for them. From a successful Write until its done notification the device reads the
// bytes and nothing else may touch them; the player then releases header and copy
// together.
struct AudioBlock {
  BlockId id = 0;
  std::vector<uint8_t> bytes;
  std::unique_ptr<BlockHeader> header;
};

// What the device reports. `device` is the device that sent the notification; a done
// notification carries the block's id.
class WaveOutNotifications {
 public:
  virtual void OnWaveOpen(WaveHandle device) = 0;
  virtual void OnWaveClose(WaveHandle device) = 0;
  virtual void OnWaveDone(WaveHandle device, BlockId block) = 0;

 protected:
  ~WaveOutNotifications() = default;
};

class WaveOutDevice {
 public:
  virtual ~WaveOutDevice() = default;

  // Opens the default output for `format`. 0 with `device` set, or the device's error
  // code. On success the device later notifies open, then done once for every written
  // block, and close when it is closed.
  virtual int Open(const WaveFormat& format, WaveHandle& device) = 0;
  // Makes `block.header` describe `block.bytes` (data, length, flags 0, loops 0, the
  // block's id) and prepares it on `device`. 0 or the device's error code; never throws
  // (no memory is an error code).
  virtual int PrepareHeader(WaveHandle device, AudioBlock& block) = 0;
  // Queues the prepared block behind those already queued. 0 or an error code.
  virtual int Write(WaveHandle device, AudioBlock& block) = 0;
  // Unprepares the block's header on `device`; the result does not matter (it fails on a
  // device that is already closed, and on a block that was never prepared).
  virtual void UnprepareHeader(WaveHandle device, AudioBlock& block) = 0;
  // Stops output at once.
  virtual void Pause(WaveHandle device) = 0;
  // Hands back every queued block as finished, each with its own done notification.
  virtual void Reset(WaveHandle device) = 0;
  virtual void Close(WaveHandle device) = 0;
};

}  // namespace harkline
