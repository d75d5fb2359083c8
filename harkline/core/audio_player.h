#pragma once
// Plays the server's A-law stream: one device per control, opened by ListenTele and
// closed by ListenStop, DisconnectSvr, the loss of the connection and teardown; every
// socket read becomes one queued block at once, released when the device reports it
// played.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "harkline/core/diagnostics.h"
#include "harkline/core/wave_out_device.h"

namespace harkline {

class AudioPlayer {
 public:
  AudioPlayer(WaveOutDevice& device, Diagnostics& diagnostics);
  // Tears down (see Teardown); fires nothing.
  ~AudioPlayer();
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;

  // Opens the device; afterwards m_hWaveOut is the open device, or none after a failure
  // (reported by a diagnostic line only; the next ListenTele tries again).
  void OpenWaveOut();
  // Stops playback at once, hands every queued block back, closes the device and forgets
  // it. The blocks come back later through OnWaveDone and are released there.
  void CloseWaveOut();
  // Queues a copy of `length` bytes as one block while the device is open; drops them
  // otherwise. Reports nothing to the caller.
  void PlayBlock(const uint8_t* data, int length);

  // Device notifications. `device` is the device that sent them, which need not be the
  // open one: a block of a device closed earlier is unprepared on that old device.
  void OnWaveOpen(WaveHandle device);
  void OnWaveClose(WaveHandle device);
  void OnWaveDone(WaveHandle device, BlockId block);

  // Closes an open device as CloseWaveOut does and releases every block still held at
  // once, since their done notifications can no longer be handled. Afterwards the device
  // holds no block of this player. Safe to call more than once.
  void Teardown();

  WaveHandle waveOut() const { return m_hWaveOut; }
  // Blocks created and not yet released (queued on a device, or handed back and waiting
  // for their done notification).
  std::size_t blocksHeld() const { return blocks_.size(); }

 private:
  struct HeldBlock {
    WaveHandle device;  // the device the block was queued on
    std::unique_ptr<AudioBlock> block;
  };

  void Release(std::map<BlockId, HeldBlock>::iterator held);

  WaveOutDevice& device_;
  Diagnostics& diagnostics_;
  WaveHandle m_hWaveOut = kNoWaveOut;
  std::map<BlockId, HeldBlock> blocks_;
  BlockId nextBlockId_ = 1;
};

}  // namespace harkline
