// Harkline's monitor driven by the fuzzer: page calls, socket notifications (with any
// error code, and reads that give data, nothing, the end of the stream or an error) and
// wave-device notifications (for the open device or any other, for queued blocks or
// not), in any order. The monitor keeps its states consistent: connected only with an
// open socket, a device only while connected, no block played twice, nothing crashes.
#include <cstdlib>
#include <vector>

#include "fuzz_target.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  harkline::test::Harness h;
  fuzz::InputReader in{data, size};
  using Kind = harkline::ReceiveResult::Kind;
  bool forged = false;  // a done notification the device never sent
  while (!in.Empty()) {
    switch (in.Byte() % 14) {
      case 0: {
        const std::u16string address = in.Text(19, u"0123456789.:x ");
        h.control->ConnectSvr(address.empty() ? u"127.0.0.1" : address, in.Short());
        break;
      }
      case 1: h.control->OnConnect(in.Byte() % 3 == 0 ? 0 : 10061); break;
      case 2: {
        std::vector<uint8_t> bytes(in.Byte() * 8u);
        for (auto& b : bytes) b = in.Byte();
        h.socket.QueueData(bytes);
        h.control->OnReceive(0);
        break;
      }
      case 3: h.socket.QueueResult(Kind(in.Byte() % 4), in.Byte()); h.control->OnReceive(0); break;
      case 4: h.control->OnReceive(in.Byte()); break;
      case 5: h.control->OnClose(in.Byte() % 2 ? 0 : 10054); break;
      case 6: h.control->ListenTele(in.Short()); break;
      case 7: h.control->ListenStop(in.Short()); break;
      case 8: h.control->StopTele(in.Short()); break;
      case 9: h.control->InsertVoc(in.Short(), in.Short()); break;
      case 10: h.control->DisconnectSvr(); break;
      case 11:
        h.wave.Play(h.control->waveOut(), in.Byte() % 4);
        h.DeliverDone();
        break;
      case 12: h.control->OnWaveOpen(h.control->waveOut()); break;
      default: {
        forged = true;
        const auto device = h.control->waveOut();
        h.control->OnWaveDone(in.Byte() % 2 ? device : harkline::WaveHandle(in.Byte()), harkline::BlockId(in.Byte()));
        if (in.Byte() % 8 == 0) h.control->OnWaveClose(device);
        break;
      }
    }
    // Connected only with an open socket.
    if (h.control->connected() && !h.socket.open) std::abort();
    if (h.control->waveOut() != harkline::kNoWaveOut && !h.control->connected()) std::abort();
  }
  // What the monitor did to the device on its own must be sound: no header freed or
  // changed while queued, none written unprepared.
  if (!forged && !h.wave.faults.empty()) std::abort();
  h.control->DisconnectSvr();
  return 0;
}
