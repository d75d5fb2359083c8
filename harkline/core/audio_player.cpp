#include "harkline/core/audio_player.h"

#include <new>
#include <utility>

namespace harkline {

AudioPlayer::AudioPlayer(WaveOutDevice& device, Diagnostics& diagnostics)
    : device_(device), diagnostics_(diagnostics) {}

AudioPlayer::~AudioPlayer() {
  try {
    Teardown();
  } catch (...) {
    // Only a diagnostic line can fail here (no memory); the device is closed by then and
    // the remaining blocks go with blocks_.
  }
}

void AudioPlayer::OpenWaveOut() {
  const WaveFormat format;
  WaveHandle device = kNoWaveOut;
  const int error = device_.Open(format, device);
  if (error != 0) {
    m_hWaveOut = kNoWaveOut;
    diagnostics_.Write(DiagnosticLine::kAudioOpenFailed, {error});
    return;
  }
  m_hWaveOut = device;
}

void AudioPlayer::CloseWaveOut() {
  if (m_hWaveOut == kNoWaveOut) return;
  const WaveHandle device = m_hWaveOut;
  device_.Pause(device);
  device_.Reset(device);
  // After the reset the device has handed every block back. Unpreparing them while the
  // device is still open lets it free what it keeps per header; once it is closed, the
  // unprepare in the done notification can only fail and that would stay behind.
  for (auto& [id, held] : blocks_) {
    if (held.device == device) device_.UnprepareHeader(device, *held.block);
  }
  device_.Close(device);
  m_hWaveOut = kNoWaveOut;
}

void AudioPlayer::PlayBlock(const uint8_t* data, int length) {
  if (m_hWaveOut == kNoWaveOut || data == nullptr || length <= 0) return;
  diagnostics_.Write(DiagnosticLine::kAudioPlaying, {length});

  const WaveHandle device = m_hWaveOut;
  const BlockId id = nextBlockId_++;
  AudioBlock* block = nullptr;
  try {
    // The copy: the caller's read buffer is reused as soon as this returns, while the
    // device reads these bytes for as long as it plays them.
    auto fresh = std::make_unique<AudioBlock>();
    fresh->id = id;
    fresh->bytes.assign(data, data + length);
    block = fresh.get();
    blocks_.emplace(id, HeldBlock{device, std::move(fresh)});
  } catch (const std::bad_alloc&) {
    return;  // no memory: the bytes are dropped and the next block is tried normally
  }

  const int prepared = device_.PrepareHeader(device, *block);
  if (prepared != 0) {
    diagnostics_.Write(DiagnosticLine::kAudioPrepareFailed, {prepared});
    blocks_.erase(id);
    return;
  }
  const int written = device_.Write(device, *block);
  if (written != 0) {
    device_.UnprepareHeader(device, *block);
    diagnostics_.Write(DiagnosticLine::kAudioWriteFailed, {written});
    blocks_.erase(id);
  }
  // On success the block belongs to the device until its done notification.
}

void AudioPlayer::OnWaveOpen(WaveHandle) { diagnostics_.Write(DiagnosticLine::kAudioOpened); }

void AudioPlayer::OnWaveClose(WaveHandle) { diagnostics_.Write(DiagnosticLine::kAudioClosed); }

void AudioPlayer::OnWaveDone(WaveHandle device, BlockId block) {
  const auto held = blocks_.find(block);
  if (held == blocks_.end()) return;  // not a block of ours, or released already
  device_.UnprepareHeader(device, *held->second.block);
  Release(held);
}

void AudioPlayer::Teardown() {
  CloseWaveOut();
  while (!blocks_.empty()) Release(blocks_.begin());
}

void AudioPlayer::Release(std::map<BlockId, HeldBlock>::iterator held) {
  blocks_.erase(held);
  diagnostics_.Write(DiagnosticLine::kAudioReleased);
}

}  // namespace harkline
