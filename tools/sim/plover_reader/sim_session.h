#pragma once
// The simulated reader without its I/O: bytes from the control and request lines go in,
// log lines and timed reply pieces come out. The program (main.cpp) moves bytes between
// this and the pty; the unit tests drive it directly.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "fault_plan.h"
#include "frame_parser.h"
#include "text/code_page.h"
#include "virtual_reader.h"

namespace ploversim {

class SimSession {
 public:
  // `lcdCodePage` turns the LCD's bytes into text for the log (GBK).
  explicit SimSession(const text::CodePage& lcdCodePage);

  // Bytes from the control, arriving at `nowMs`. Returns the log lines.
  std::vector<std::string> OnWire(const Bytes& bytes, uint64_t nowMs);
  // One request line (see HelpLines). Returns the answer: "ok ..." or "error ..." (and
  // the lines of `state` and `help`).
  std::vector<std::string> OnRequest(const std::string& line, uint64_t nowMs);
  // Time passing: a frame that stopped arriving is logged as junk.
  std::vector<std::string> OnTick(uint64_t nowMs);

  // Earliest moment OnTick or TakeDue has something to do.
  std::optional<uint64_t> NextDeadline() const;
  // The pieces due by `nowMs`, in order, removed from the queue.
  std::vector<Bytes> TakeDue(uint64_t nowMs);

  bool QuitRequested() const { return quit_; }
  std::vector<std::string> StateLines() const;
  static std::vector<std::string> HelpLines();

  VirtualReader& reader() { return reader_; }
  FaultPlan& faults() { return faults_; }
  void SetReplyDelay(uint32_t ms) { replyDelayMs_ = ms; }
  // When on, a card coming into the field makes the reader send the search's answer
  // (BB FF 70, identity, check) unasked.
  void SetAnnounce(bool on) { announce_ = on; }

  // A frame that stops arriving for this long is given up.
  static constexpr uint64_t kFrameGapMs = 500;

 private:
  using Words = std::vector<std::string>;
  struct Request {
    const char* verb;
    size_t minArgs, maxArgs;
    const char* usage;
    const char* help;
    void (SimSession::*run)(const Words& args);
  };
  static const Request kRequests[];

  void Help(const Words&);
  void State(const Words&);
  void SetFault(const Words& args);
  void Next(const Words& args);
  void Unasked(const Words& args);
  void Flood(const Words& args);
  void Card(const Words& args);
  void BlockRequest(const Words& args);
  void ValueRequest(const Words& args);
  void KeyRequest(const Words& args);
  void Reset(const Words&);
  void Announce(const Words& args);
  void Delay(const Words& args);
  void Quit(const Words&);

  void CardCameOn();
  void Schedule(const std::vector<Piece>& pieces, uint64_t nowMs);
  std::vector<std::string> FeedbackLines(uint8_t command) const;
  std::string LcdText() const;

  struct Scheduled {
    uint64_t atMs;
    Bytes bytes;
  };
  const text::CodePage& lcdCodePage_;
  FrameParser parser_;
  VirtualReader reader_;
  FaultPlan faults_;
  std::deque<Scheduled> queue_;
  uint64_t lastRxMs_ = 0;
  uint32_t replyDelayMs_ = 0;
  bool announce_ = false;
  bool quit_ = false;
  // The request being answered.
  uint64_t requestMs_ = 0;
  std::vector<std::string> answer_;
};

}  // namespace ploversim
