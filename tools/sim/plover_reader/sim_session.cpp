#include "sim_session.h"

#include <algorithm>
#include <sstream>

#include "text/utf.h"

namespace ploversim {
namespace {

const char* KindPrefix(WireItem::Kind kind) {
  switch (kind) {
    case WireItem::Kind::kFrame: return "rx ";
    case WireItem::Kind::kBadCheck: return "rx-bad-check ";
    case WireItem::Kind::kJunk: return "rx-junk ";
  }
  return "rx ";
}

// UTF-16 to UTF-8 for the log; control characters are written as \xNN so a line stays
// one line.
std::string LogText(const std::u16string& wide) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < wide.size();) {
    const char32_t cp = text::NextCodePoint(wide, i);
    if (cp < 0x20 || cp == 0x7F || cp == '"' || cp == '\\') {
      out += "\\x";
      out.push_back(kDigits[cp >> 4]);
      out.push_back(kDigits[cp & 0xF]);
    } else {
      text::AppendUtf8(out, cp);
    }
  }
  return out;
}

bool ParseNumber(const std::string& word, uint64_t max, uint64_t& out) {
  if (word.empty() || word.size() > 9 ||
      !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  out = std::stoull(word);
  return out <= max;
}

std::string RestOf(std::istringstream& in) {
  std::string rest;
  std::getline(in, rest);
  return rest;
}

}  // namespace

SimSession::SimSession(const text::CodePage& lcdCodePage) : lcdCodePage_(lcdCodePage) {}

std::vector<std::string> SimSession::OnWire(const Bytes& bytes, uint64_t nowMs) {
  lastRxMs_ = nowMs;
  std::vector<std::string> log;
  for (const WireItem& item : parser_.Feed(bytes)) {
    log.push_back(KindPrefix(item.kind) + ToHex(item.bytes));
    if (item.kind != WireItem::Kind::kFrame) continue;
    const Fault before = faults_.Current();
    const Bytes reply = reader_.Handle(item.command(), item.data());
    const std::vector<Piece> pieces = faults_.Plan(reply, replyDelayMs_);
    if (!reply.empty() && before.kind != Fault::Kind::kNone)
      log.push_back("fault " + Describe(before) + " applied");
    Schedule(pieces, nowMs);
    for (std::string& line : FeedbackLines(item.command())) log.push_back(std::move(line));
  }
  return log;
}

std::vector<std::string> SimSession::OnTick(uint64_t nowMs) {
  std::vector<std::string> log;
  if (parser_.Holding() && nowMs - lastRxMs_ >= kFrameGapMs)
    for (const WireItem& item : parser_.Flush()) log.push_back(KindPrefix(item.kind) + ToHex(item.bytes));
  return log;
}

std::optional<uint64_t> SimSession::NextDeadline() const {
  std::optional<uint64_t> next;
  if (!queue_.empty()) next = queue_.front().atMs;
  if (parser_.Holding()) {
    const uint64_t flushAt = lastRxMs_ + kFrameGapMs;
    next = next ? std::min(*next, flushAt) : flushAt;
  }
  return next;
}

std::vector<Bytes> SimSession::TakeDue(uint64_t nowMs) {
  std::vector<Bytes> due;
  while (!queue_.empty() && queue_.front().atMs <= nowMs) {
    due.push_back(std::move(queue_.front().bytes));
    queue_.pop_front();
  }
  return due;
}

void SimSession::Schedule(const std::vector<Piece>& pieces, uint64_t nowMs) {
  // The reader answers one thing after another: nothing overtakes what is queued.
  uint64_t at = queue_.empty() ? nowMs : std::max(nowMs, queue_.back().atMs);
  for (const Piece& p : pieces) {
    at += p.delayMs;
    queue_.push_back({at, p.bytes});
  }
}

std::vector<std::string> SimSession::FeedbackLines(uint8_t command) const {
  const Feedback& f = reader_.feedback();
  if (command == 0xB0) {
    std::ostringstream out;
    out << "beep count=" << int(f.beepCount) << " time=" << int(f.beepTime)
        << " delay=" << int(f.beepDelay) << " led=" << int(f.ledTime);
    return {out.str()};
  }
  if (command == 0xC0) return {"lcd \"" + LcdText() + "\""};
  return {};
}

std::string SimSession::LcdText() const {
  Bytes shown = reader_.feedback().lcd;
  while (!shown.empty() && shown.back() == 0x20) shown.pop_back();
  return LogText(lcdCodePage_.ToWide(std::string(shown.begin(), shown.end())));
}

std::vector<std::string> SimSession::StateLines() const {
  const Feedback& f = reader_.feedback();
  std::ostringstream card, beeper, keys;
  card << "state card=" << (reader_.CardPresent() ? "present" : "absent")
       << " uid=" << ToHex(Bytes(reader_.Uid().begin(), reader_.Uid().end()))
       << " halted=" << (reader_.CardHalted() ? "yes" : "no");
  beeper << "state beeper requests=" << f.beepRequests << " beeps=" << f.beepsTotal
         << " count=" << int(f.beepCount) << " time=" << int(f.beepTime)
         << " delay=" << int(f.beepDelay) << " led=" << int(f.ledTime);
  keys << "state keys-saved=" << (reader_.KeysSaved() ? "yes" : "no");
  return {card.str(), beeper.str(), "state lcd \"" + LcdText() + "\"",
          "state lcd-bytes " + ToHex(f.lcd), "state fault " + Describe(faults_.Current()),
          keys.str()};
}

std::vector<std::string> SimSession::HelpLines() {
  return {
      "help                     this list",
      "state                    card, beeper, LED, LCD, fault",
      "fault none|silent|late MS|split N MS|garbage [HEX]|short N [always]",
      "                         spoil the next answer (every answer with 'always')",
      "next HEX                 send these bytes as the next answer",
      "unasked HEX              send these bytes now, unasked",
      "card present|absent      put the card on the reader or take it away",
      "card uid HEX             four bytes of card identity",
      "block N [HEX]            show block N, or set it to 16 bytes",
      "delay MS                 answer every frame after MS",
      "quit                     stop",
  };
}

std::vector<std::string> SimSession::OnRequest(const std::string& line, uint64_t nowMs) {
  std::istringstream in(line);
  std::string verb;
  if (!(in >> verb) || verb[0] == '#') return {};
  if (verb == "help") return HelpLines();
  if (verb == "state") return StateLines();
  if (verb == "quit") {
    quit_ = true;
    return {"ok quit"};
  }
  if (verb == "fault") {
    std::string error;
    std::optional<Fault> fault = ParseFault(RestOf(in), error);
    if (!fault) return {"error " + error};
    faults_.Set(*fault);
    return {"ok fault " + Describe(*fault)};
  }
  if (verb == "next" || verb == "unasked") {
    std::optional<Bytes> bytes = ParseHex(RestOf(in));
    if (!bytes || bytes->empty()) return {"error " + verb + " needs hex bytes"};
    if (verb == "next") {
      faults_.ReplaceNextReply(*bytes);
      return {"ok next " + ToHex(*bytes)};
    }
    Schedule({{0, *bytes}}, nowMs);
    return {"ok unasked " + ToHex(*bytes)};
  }
  if (verb == "card") {
    std::string what;
    in >> what;
    if (what == "present" || what == "absent") {
      reader_.SetCardPresent(what == "present");
      return {"ok card " + what};
    }
    if (what == "uid") {
      std::optional<Bytes> uid = ParseHex(RestOf(in));
      if (!uid || uid->size() != 4) return {"error card uid needs 4 hex bytes"};
      reader_.SetUid({(*uid)[0], (*uid)[1], (*uid)[2], (*uid)[3]});
      return {"ok card uid " + ToHex(*uid)};
    }
    return {"error card present|absent|uid HEX"};
  }
  if (verb == "block") {
    std::string number;
    uint64_t n = 0;
    if (!(in >> number) || !ParseNumber(number, kBlocks - 1, n))
      return {"error block needs a number from 0 to 63"};
    const std::string rest = RestOf(in);
    if (rest.find_first_not_of(" \t") != std::string::npos) {
      std::optional<Bytes> content = ParseHex(rest);
      if (!content || content->size() != 16) return {"error block content needs 16 hex bytes"};
      Block b{};
      std::copy(content->begin(), content->end(), b.begin());
      reader_.SetBlock(static_cast<int>(n), b);
    }
    const Block& b = reader_.GetBlock(static_cast<int>(n));
    return {"block " + std::to_string(n) + " " + ToHex(Bytes(b.begin(), b.end()))};
  }
  if (verb == "delay") {
    std::string word;
    uint64_t ms = 0;
    if (!(in >> word) || !ParseNumber(word, 600000, ms)) return {"error delay needs ms"};
    replyDelayMs_ = static_cast<uint32_t>(ms);
    return {"ok delay " + std::to_string(ms)};
  }
  return {"error unknown request '" + verb + "' (try help)"};
}

}  // namespace ploversim
