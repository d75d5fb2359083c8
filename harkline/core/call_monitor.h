#pragma once
// The behaviour of the call-monitoring control: the connection to the telephony server,
// the four channel commands, the events and the audio player. The COM shell forwards the
// script's calls here and hands the socket's and the device's notifications to it, all
// on the control's one thread; nothing is locked.
//
// Methods return nothing and raise nothing a script would see: outcomes reach the page
// through the two events and the diagnostic lines. They may throw std::bad_alloc when
// memory runs out (the shell catches it at its interface); OnReceive never throws.
#include <array>
#include <cstdint>
#include <string>

#include "harkline/core/audio_player.h"
#include "harkline/core/channel_command.h"
#include "harkline/core/diagnostics.h"
#include "harkline/core/services.h"

namespace harkline {

class CallMonitor final : public SocketNotifications, public WaveOutNotifications {
 public:
  // The largest read: one audio block, 128 ms at 8000 bytes a second.
  static constexpr std::size_t kReadSize = 1024;

  explicit CallMonitor(const MonitorServices& services);
  // Runs Teardown.
  ~CallMonitor();
  CallMonitor(const CallMonitor&) = delete;
  CallMonitor& operator=(const CallMonitor&) = delete;

  // Starts a connection attempt; its outcome arrives later as OnConnectSvr. Refusals
  // (empty address, negative port, no socket) fire OnConnectSvr(1) before returning.
  void ConnectSvr(const std::u16string& SvrIP, int32_t SvrPort);
  // Ends a connection at the control's side without an event. Ignored unless connected.
  void DisconnectSvr();
  // The channel commands; ignored unless connected, or when ch > 999 or voc > 9999.
  void ListenTele(int16_t ch);
  void ListenStop(int16_t ch);
  void StopTele(int16_t ch);
  void InsertVoc(int16_t ch, int16_t voc);

  // Closes an open socket and an open audio device and releases every block; fires no
  // event. Safe to call more than once. An owner whose socket and device report through
  // something it destroys before the monitor calls it while that still stands.
  // May throw std::bad_alloc from a diagnostic line, as the other methods may.
  void Teardown();

  // SocketNotifications.
  void OnConnect(int nErrorCode) override;
  void OnReceive(int nErrorCode) override;
  void OnClose(int nErrorCode) override;

  // WaveOutNotifications: the audio player's (see AudioPlayer).
  void OnWaveOpen(WaveHandle device) override { audio_.OnWaveOpen(device); }
  void OnWaveClose(WaveHandle device) override { audio_.OnWaveClose(device); }
  void OnWaveDone(WaveHandle device, BlockId block) override { audio_.OnWaveDone(device, block); }

  bool connected() const { return m_bConnected; }
  WaveHandle waveOut() const { return audio_.waveOut(); }
  const AudioPlayer& audio() const { return audio_; }

 private:
  void SendCommand(ChannelCommand command, int16_t ch, int16_t param);
  // The connection is gone: close the audio device, clear the flag, tell the page.
  void OnServerLost();
  // Starts the connect request for `address` and `tcpPort` (its name resolved first when it is not a
  // dotted address). When that is impossible nothing is started and nothing will report.
  void RequestConnect(const std::string& address, int32_t tcpPort);

  MonitorSocket& m_socket;
  HostResolver& resolver_;
  const text::CodePage& codePage_;
  MonitorEvents& events_;
  Diagnostics diagnostics_;
  AudioPlayer audio_;  // after diagnostics_: its teardown still writes lines
  bool m_bConnected = false;
  std::array<uint8_t, kReadSize> readBuffer_{};
};

}  // namespace harkline
