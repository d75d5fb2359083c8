#include "win32_wave_out.h"

#include <memory>
#include <new>

namespace harkline {
namespace {

struct Win32BlockHeader final : BlockHeader {
  WAVEHDR header{};
};

HWAVEOUT AsHandle(WaveHandle device) { return reinterpret_cast<HWAVEOUT>(device); }

WAVEHDR* HeaderOf(AudioBlock& block) {
  auto* own = dynamic_cast<Win32BlockHeader*>(block.header.get());
  return own ? &own->header : nullptr;
}

}  // namespace

int Win32WaveOut::Open(const WaveFormat& format, WaveHandle& device) {
  WAVEFORMATEX wfx{};
  wfx.wFormatTag = format.formatTag;
  wfx.nChannels = format.channels;
  wfx.nSamplesPerSec = format.samplesPerSecond;
  wfx.nAvgBytesPerSec = format.averageBytesPerSecond;
  wfx.nBlockAlign = format.blockAlign;
  wfx.wBitsPerSample = format.bitsPerSample;
  wfx.cbSize = format.extraSize;
  HWAVEOUT handle = nullptr;
  const MMRESULT result = waveOutOpen(&handle, WAVE_MAPPER, &wfx, DWORD_PTR(window_->hwnd()), 0, CALLBACK_WINDOW);
  if (result != MMSYSERR_NOERROR) return int(result);
  device = reinterpret_cast<WaveHandle>(handle);
  return 0;
}

int Win32WaveOut::PrepareHeader(WaveHandle device, AudioBlock& block) {
  if (!block.header) {
    block.header.reset(new (std::nothrow) Win32BlockHeader);
    if (!block.header) return MMSYSERR_NOMEM;
  }
  WAVEHDR* header = HeaderOf(block);
  if (!header) return MMSYSERR_INVALPARAM;
  *header = WAVEHDR{};
  header->lpData = reinterpret_cast<LPSTR>(block.bytes.data());
  header->dwBufferLength = DWORD(block.bytes.size());
  header->dwUser = DWORD_PTR(block.id);
  return int(waveOutPrepareHeader(AsHandle(device), header, sizeof *header));
}

int Win32WaveOut::Write(WaveHandle device, AudioBlock& block) {
  WAVEHDR* header = HeaderOf(block);
  if (!header) return MMSYSERR_INVALPARAM;
  return int(waveOutWrite(AsHandle(device), header, sizeof *header));
}

void Win32WaveOut::UnprepareHeader(WaveHandle device, AudioBlock& block) {
  if (WAVEHDR* header = HeaderOf(block)) waveOutUnprepareHeader(AsHandle(device), header, sizeof *header);
}

void Win32WaveOut::Pause(WaveHandle device) { waveOutPause(AsHandle(device)); }
void Win32WaveOut::Reset(WaveHandle device) { waveOutReset(AsHandle(device)); }
void Win32WaveOut::Close(WaveHandle device) { waveOutClose(AsHandle(device)); }

bool Win32WaveOut::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, WaveOutNotifications& to) {
  const WaveHandle device = WaveHandle(wParam);
  switch (message) {
    case MM_WOM_OPEN:
      to.OnWaveOpen(device);
      return true;
    case MM_WOM_CLOSE:
      to.OnWaveClose(device);
      return true;
    case MM_WOM_DONE: {
      const auto* header = reinterpret_cast<const WAVEHDR*>(lParam);
      if (header) to.OnWaveDone(device, BlockId(header->dwUser));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace harkline
