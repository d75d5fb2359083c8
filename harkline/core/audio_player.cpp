#include "harkline/core/audio_player.h"

#include <new>
#include <utility>

namespace harkline {

AudioPlayer::AudioPlayer(WaveOutDevice& device, Diagnostics& diagnostics)
    : m_device(device), m_diagnostics(diagnostics) {}

AudioPlayer::~AudioPlayer() {
  try {
    Teardown();
  } catch (...) {
    // Only a diagnostic line can fail here (no memory); the device is closed by then and
    // the remaining blocks go with m_blocks.
  }
}

void AudioPlayer::OpenWaveOut() {
  const WaveFormat format;
  WaveHandle device = kNoWaveOut;
  const int error = m_device.Open(format, device);
  if (error != 0) {
    m_hWaveOut = kNoWaveOut;
    m_diagnostics.Write(DiagnosticLine::kAudioOpenFailed, {error});
    return;
  }
  m_hWaveOut = device;
}

void AudioPlayer::CloseWaveOut() {
  if (m_hWaveOut == kNoWaveOut) return;
  const WaveHandle device = m_hWaveOut;
  m_device.Pause(device);
  m_device.Reset(device);
  // After the reset the device has handed every block back. Unpreparing them while the
  // device is still open lets it free what it keeps per header; once it is closed, the
  // unprepare in the done notification can only fail and that would stay behind.
  for (auto& [id, held] : m_blocks) {
    if (held.device == device) m_device.UnprepareHeader(device, *held.block);
  }
  m_device.Close(device);
  m_hWaveOut = kNoWaveOut;
}

void AudioPlayer::PlayBlock(const uint8_t* data, int length) {
  if (m_hWaveOut == kNoWaveOut || data == nullptr || length <= 0) return;
  m_diagnostics.Write(DiagnosticLine::kAudioPlaying, {length});

  const WaveHandle device = m_hWaveOut;
  const BlockId id = m_nextBlockId++;
  AudioBlock* block = nullptr;
  try {
    // The copy: the caller's read buffer is reused as soon as this returns, while the
    // device reads these bytes for as long as it plays them.
    auto fresh = std::make_unique<AudioBlock>();
    fresh->id = id;
    fresh->bytes.assign(data, data + length);
    block = fresh.get();
    m_blocks.emplace(id, HeldBlock{device, std::move(fresh)});
  } catch (const std::bad_alloc&) {
    return;  // no memory: the bytes are dropped and the next block is tried normally
  }

  const int prepared = m_device.PrepareHeader(device, *block);
  if (prepared != 0) {
    m_diagnostics.Write(DiagnosticLine::kAudioPrepareFailed, {prepared});
    m_blocks.erase(id);
    return;
  }
  const int written = m_device.Write(device, *block);
  if (written != 0) {
    m_device.UnprepareHeader(device, *block);
    m_diagnostics.Write(DiagnosticLine::kAudioWriteFailed, {written});
    m_blocks.erase(id);
  }
  // On success the block belongs to the device until its done notification.
}

void AudioPlayer::OnWaveOpen(WaveHandle) { m_diagnostics.Write(DiagnosticLine::kAudioOpened); }

void AudioPlayer::OnWaveClose(WaveHandle) { m_diagnostics.Write(DiagnosticLine::kAudioClosed); }

void AudioPlayer::OnWaveDone(WaveHandle device, BlockId block) {
  const auto held = m_blocks.find(block);
  if (held == m_blocks.end()) return;  // not a block of ours, or released already
  m_device.UnprepareHeader(device, *held->second.block);
  Release(held);
}

void AudioPlayer::Teardown() {
  CloseWaveOut();
  while (!m_blocks.empty()) Release(m_blocks.begin());
}

void AudioPlayer::Release(std::map<BlockId, HeldBlock>::iterator held) {
  m_blocks.erase(held);
  m_diagnostics.Write(DiagnosticLine::kAudioReleased);
}

}  // namespace harkline
