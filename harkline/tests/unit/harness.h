#pragma once
// A CallMonitor wired to fakes, with GBK as its code page, and helpers to bring it
// into each of its states.
#include <memory>
#include <string>
#include <vector>

#include "fakes.h"
#include "harkline/core/call_monitor.h"
#include "text_iconv/iconv_code_page.h"

namespace harkline::test {

// The GBK bytes of a Unicode text, converted independently of the core's own table.
std::string Gbk(const std::u16string& text);
const text::CodePage& GbkCodePage();
// The GBK bytes of each text, one line each.
std::vector<std::string> GbkLines(const std::vector<std::u16string>& texts);

struct Harness {
  FakeSocket socket;
  FakeResolver resolver;
  FakeWaveOut wave;
  FakeDebugSink debug;
  FakeEvents events;
  std::unique_ptr<CallMonitor> control;

  Harness();
  // ConnectSvr("127.0.0.1", 5000) and a successful connect notification; records cleared.
  void Connect();
  // Connect() and ListenTele(1); records cleared. Returns the open device.
  WaveHandle Listen();
  // Delivers every done notification the device has posted.
  void DeliverDone();
  void ClearRecords();
};

}  // namespace harkline::test
