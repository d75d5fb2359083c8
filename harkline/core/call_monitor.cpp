#include "harkline/core/call_monitor.h"

#include <optional>

namespace harkline {
namespace {

struct CommandLine {
  ChannelCommand command;
  DiagnosticLine sent;
};

constexpr CommandLine kCommandLines[] = {
    {ChannelCommand::kListenTele, DiagnosticLine::kSentListenTele},
    {ChannelCommand::kListenStop, DiagnosticLine::kSentListenStop},
    {ChannelCommand::kStopTele, DiagnosticLine::kSentStopTele},
    {ChannelCommand::kInsertVoc, DiagnosticLine::kSentInsertVoc},
};

DiagnosticLine SentLine(ChannelCommand command) {
  for (const auto& entry : kCommandLines) {
    if (entry.command == command) return entry.sent;
  }
  return DiagnosticLine::kSentListenTele;  // unreachable: every command is in the table
}

// The address as C text: the script's string reaches the control as a terminated byte
// string, so anything after an embedded NUL was never part of it.
std::string AddressBytes(const std::u16string& wide, const text::CodePage& codePage) {
  const std::u16string::size_type nul = wide.find(u'\0');
  std::string bytes = codePage.FromWide(nul == std::u16string::npos ? wide : wide.substr(0, nul));
  const std::string::size_type byteNul = bytes.find('\0');
  if (byteNul != std::string::npos) bytes.resize(byteNul);
  return bytes;
}

}  // namespace

CallMonitor::CallMonitor(const MonitorServices& services)
    : m_socket(services.socket),
      resolver_(services.resolver),
      codePage_(services.codePage),
      events_(services.events),
      diagnostics_(services.debug, services.codePage),
      audio_(services.waveOut, diagnostics_) {}

CallMonitor::~CallMonitor() {
  try {
    Teardown();
  } catch (...) {
    // Only a diagnostic line can fail (no memory); the player finishes in its own
    // destructor.
  }
}

void CallMonitor::Teardown() {
  m_socket.Close();
  audio_.Teardown();
}

void CallMonitor::ConnectSvr(const std::u16string& SvrIP, int32_t SvrPort) {
  if (m_bConnected) return;

  const std::string address = AddressBytes(SvrIP, codePage_);
  if (address.empty()) {
    diagnostics_.Write(DiagnosticLine::kEmptyAddress);
    events_.OnConnectSvr(1);
    return;
  }
  // Only negative port numbers are refused here; 0 and values above 65535 go on.
  if (SvrPort < 0) {
    diagnostics_.Write(DiagnosticLine::kInvalidPort);
    events_.OnConnectSvr(1);
    return;
  }
  // An earlier attempt (pending, failed, or whose request failed at once) is abandoned
  // and reports nothing.
  if (m_socket.IsOpen()) m_socket.Close();
  if (!m_socket.Create()) {
    diagnostics_.Write(DiagnosticLine::kSocketCreateFailed);
    events_.OnConnectSvr(1);
    return;
  }
  RequestConnect(address, SvrPort);
  diagnostics_.Write(DiagnosticLine::kConnecting, {std::string_view(address), static_cast<long long>(SvrPort)});
}

void CallMonitor::RequestConnect(const std::string& address, int32_t tcpPort) {
  std::optional<Ipv4Address> target = ParseDottedIpv4(address);
  if (!target && address.size() <= kMaxHostNameBytes) target = resolver_.Resolve(address);
  if (!target) return;  // unresolvable: the socket stays open and no notification follows
  // The socket layer takes the low 16 bits of the port number: 70000 connects to 4464.
  m_socket.Connect(*target, static_cast<uint16_t>(static_cast<uint32_t>(tcpPort) & 0xFFFFu));
}

void CallMonitor::OnConnect(int nErrorCode) {
  // A connect notification belongs to a pending attempt; none can be pending while
  // connected or without a socket.
  if (m_bConnected || !m_socket.IsOpen()) return;
  if (nErrorCode == 0) {
    diagnostics_.Write(DiagnosticLine::kConnected);
    m_bConnected = true;
  } else {
    // The failed socket stays open until the next ConnectSvr or teardown.
    diagnostics_.Write(DiagnosticLine::kConnectFailed, {nErrorCode});
  }
  // The event's code is 16 bits: the low half of the socket layer's code, read as signed.
  events_.OnConnectSvr(static_cast<int16_t>(static_cast<uint16_t>(nErrorCode & 0xFFFF)));
}

void CallMonitor::OnReceive(int) {
  try {
    if (!m_socket.IsOpen()) return;
    const ReceiveResult read = m_socket.Receive(readBuffer_.data(), readBuffer_.size());
    switch (read.kind) {
      case ReceiveResult::Kind::kData: {
        // Everything the server sends is audio; nothing in it is interpreted.
        const std::size_t count = read.count < readBuffer_.size() ? read.count : readBuffer_.size();
        audio_.PlayBlock(readBuffer_.data(), static_cast<int>(count));
        break;
      }
      case ReceiveResult::Kind::kWouldBlock:
        // A notification whose bytes an earlier read already took: nothing yet, and the
        // connection is fine. The socket layer notifies again when bytes arrive.
        break;
      case ReceiveResult::Kind::kEndOfStream:
      case ReceiveResult::Kind::kError:
        m_socket.Close();
        diagnostics_.Write(DiagnosticLine::kReceiveFailed);
        OnServerLost();
        break;
    }
  } catch (...) {
    // A failure while reading or handing over a block must not end the connection or
    // reach the page.
  }
}

void CallMonitor::OnClose(int) {
  if (!m_socket.IsOpen()) return;
  m_socket.Close();
  diagnostics_.Write(DiagnosticLine::kServerClosed);
  OnServerLost();
}

void CallMonitor::OnServerLost() {
  if (audio_.waveOut() != kNoWaveOut) audio_.CloseWaveOut();
  m_bConnected = false;
  // Last: the handler may call ConnectSvr at once.
  events_.OnSvrClose();
}

void CallMonitor::DisconnectSvr() {
  if (!m_bConnected) return;  // a pending attempt is not touched
  m_socket.Close();
  if (audio_.waveOut() != kNoWaveOut) audio_.CloseWaveOut();
  m_bConnected = false;
  diagnostics_.Write(DiagnosticLine::kDisconnected);
}

void CallMonitor::ListenTele(int16_t ch) {
  if (!m_bConnected) return;
  SendCommand(ChannelCommand::kListenTele, ch, 0);
}

void CallMonitor::ListenStop(int16_t ch) {
  if (!m_bConnected) return;
  SendCommand(ChannelCommand::kListenStop, ch, 0);
}

void CallMonitor::StopTele(int16_t ch) {
  if (!m_bConnected) return;
  SendCommand(ChannelCommand::kStopTele, ch, 0);
}

void CallMonitor::InsertVoc(int16_t ch, int16_t voc) {
  if (!m_bConnected) return;
  SendCommand(ChannelCommand::kInsertVoc, ch, voc);
}

void CallMonitor::SendCommand(ChannelCommand command, int16_t ch, int16_t param) {
  const std::optional<CommandBytes> bytes = BuildCommand(command, ch, param);
  if (!bytes) return;  // out of range: nothing is sent or written
  m_socket.Send(bytes->data(), bytes->size());
  diagnostics_.Write(SentLine(command), {AsText(*bytes)});

  // The audio device belongs to the control, not to a channel.
  if (command == ChannelCommand::kListenTele && audio_.waveOut() == kNoWaveOut) {
    audio_.OpenWaveOut();
  } else if (command == ChannelCommand::kListenStop && audio_.waveOut() != kNoWaveOut) {
    audio_.CloseWaveOut();
  }
}

}  // namespace harkline
