#include "sim_session.h"

#include <algorithm>
#include <sstream>

#include "simcore/command_line.h"
#include "text/hex.h"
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
  std::string out;
  for (size_t i = 0; i < wide.size();) {
    const char32_t cp = text::NextCodePoint(wide, i);
    if (cp < 0x20 || cp == 0x7F || cp == '"' || cp == '\\') {
      out += "\\x" + text::HexPair(static_cast<uint8_t>(cp));
    } else {
      text::AppendUtf8(out, cp);
    }
  }
  return out;
}

using simcore::CommandError;

std::string Joined(const std::vector<std::string>& words, const char* separator, size_t from = 0) {
  std::string out;
  for (size_t i = from; i < words.size(); ++i) out += (i > from ? separator : "") + words[i];
  return out;
}

Bytes HexWords(const std::vector<std::string>& words, size_t from, const std::string& what) {
  std::optional<Bytes> bytes = ParseHex(Joined(words, "", from));
  if (!bytes || bytes->empty()) throw CommandError(what + " needs hex bytes");
  return *bytes;
}

int BlockNumber(const std::string& word) {
  const std::optional<long> n = simcore::ParseNumber(word, 0, kBlocks - 1);
  if (!n) throw CommandError("a block is a number from 0 to " + std::to_string(kBlocks - 1));
  return static_cast<int>(*n);
}

std::string KeyHex(const Key& key) { return ToHex(Bytes(key.begin(), key.end())); }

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
  const Uid& uid = reader_.card().uid();
  std::ostringstream card, beeper, keys;
  card << "state card=" << (reader_.CardOnReader() ? "present" : "absent")
       << " uid=" << ToHex(Bytes(uid.begin(), uid.end()))
       << " halted=" << (reader_.CardHalted() ? "yes" : "no")
       << " announce=" << (announce_ ? "on" : "off");
  beeper << "state beeper requests=" << f.beepRequests << " beeps=" << f.beepsTotal
         << " count=" << int(f.beepCount) << " time=" << int(f.beepTime)
         << " delay=" << int(f.beepDelay) << " led=" << int(f.ledTime);
  keys << "state keys-saved=" << (reader_.KeysSaved() ? "yes" : "no");
  return {card.str(), beeper.str(), "state lcd \"" + LcdText() + "\"",
          "state lcd-bytes " + ToHex(f.lcd), "state fault " + Describe(faults_.Current()),
          keys.str()};
}

const SimSession::Request SimSession::kRequests[] = {
    {"help", 0, 0, "help", "this list", &SimSession::Help},
    {"state", 0, 0, "state", "card, beeper, LED, LCD, fault, key store", &SimSession::State},
    {"fault", 1, 64,
     "fault none|silent|late MS|split N MS|garbage [HEX]|short N|dribble MS|flood N [always]",
     "spoil the next answer (every answer with 'always')", &SimSession::SetFault},
    {"next", 1, 64, "next HEX", "send these bytes as the next answer", &SimSession::Next},
    {"unasked", 1, 64, "unasked HEX", "send these bytes now, unasked", &SimSession::Unasked},
    {"flood", 1, 1, "flood N", "send N bytes of noise now, unasked", &SimSession::Flood},
    {"card", 1, 2, "card on|off|new [UID]",
     "put the card on the reader, take it off, or put a fresh card on", &SimSession::Card},
    {"block", 1, 17, "block N [HEX]", "show block N as stored, or set its 16 bytes",
     &SimSession::BlockRequest},
    {"value", 1, 2, "value N [AMOUNT]", "show the value of block N, or make it a value block",
     &SimSession::ValueRequest},
    {"key", 1, 1, "key SECTOR", "the reader's working and kept keys of a sector",
     &SimSession::KeyRequest},
    {"reset", 0, 0, "reset", "switch the reader off and on (keys not kept are lost)",
     &SimSession::Reset},
    {"announce", 1, 1, "announce on|off", "send the search's answer unasked when a card comes on",
     &SimSession::Announce},
    {"delay", 1, 1, "delay MS", "answer every frame after MS", &SimSession::Delay},
    {"quit", 0, 0, "quit", "stop", &SimSession::Quit},
};

std::vector<std::string> SimSession::HelpLines() {
  std::vector<std::string> lines;
  for (const Request& r : kRequests) {
    std::string usage = r.usage;
    if (usage.size() >= 25) {  // the help goes on a line of its own
      lines.push_back(usage);
      usage.clear();
    }
    usage.resize(25, ' ');
    lines.push_back(usage + r.help);
  }
  return lines;
}

std::vector<std::string> SimSession::OnRequest(const std::string& line, uint64_t nowMs) {
  std::vector<simcore::CommandEntry> table;
  for (const Request& r : kRequests)
    table.push_back({r.verb, r.minArgs, r.maxArgs, r.usage, [this, run = r.run](const Words& args) { (this->*run)(args); }});
  requestMs_ = nowMs;
  answer_.clear();
  try {
    simcore::RunCommandLine(table, line);
  } catch (const CommandError& e) {
    return {std::string("error ") + e.what()};
  }
  return std::move(answer_);
}

void SimSession::Help(const Words&) { answer_ = HelpLines(); }
void SimSession::State(const Words&) { answer_ = StateLines(); }

void SimSession::SetFault(const Words& args) {
  std::string error;
  std::optional<ploversim::Fault> fault = ParseFault(Joined(args, " "), error);
  if (!fault) throw CommandError(error);
  faults_.Set(*fault);
  answer_ = {"ok fault " + Describe(*fault)};
}

void SimSession::Next(const Words& args) {
  const Bytes bytes = HexWords(args, 0, "next");
  faults_.ReplaceNextReply(bytes);
  answer_ = {"ok next " + ToHex(bytes)};
}

void SimSession::Unasked(const Words& args) {
  const Bytes bytes = HexWords(args, 0, "unasked");
  Schedule({{0, bytes}}, requestMs_);
  answer_ = {"ok unasked " + ToHex(bytes)};
}

void SimSession::Flood(const Words& args) {
  const std::optional<long> n = simcore::ParseNumber(args[0], 1, static_cast<long>(kMaxFloodBytes));
  if (!n) throw CommandError("flood needs a byte count from 1 to " + std::to_string(kMaxFloodBytes));
  Schedule({{0, Noise(static_cast<size_t>(*n))}}, requestMs_);
  answer_ = {"ok flood " + args[0]};
}

void SimSession::Card(const Words& args) {
  const std::string& what = args[0];
  if ((what == "on" || what == "present") && args.size() == 1) {
    reader_.PutCardOn();
    CardCameOn();
  } else if ((what == "off" || what == "absent") && args.size() == 1) {
    reader_.TakeCardOff();
  } else if (what == "new") {
    Uid uid = kDefaultUid;
    if (args.size() == 2) {
      const std::optional<Bytes> bytes = ParseHex(args[1]);
      if (!bytes || bytes->size() != uid.size()) throw CommandError("a card's identity is 4 hex bytes");
      std::copy(bytes->begin(), bytes->end(), uid.begin());
    }
    reader_.NewCard(uid);
    CardCameOn();
    answer_ = {"ok card new " + ToHex(Bytes(uid.begin(), uid.end()))};
    return;
  } else {
    throw CommandError("usage: card on|off|new [UID]");
  }
  answer_ = {"ok card " + what};
}

void SimSession::CardCameOn() {
  if (announce_) Schedule({{0, reader_.CardFoundReply()}}, requestMs_);
}

void SimSession::BlockRequest(const Words& args) {
  const int n = BlockNumber(args[0]);
  if (args.size() > 1) {
    const Bytes content = HexWords(args, 1, "block");
    Block b{};
    if (content.size() != b.size()) throw CommandError("a block is 16 hex bytes");
    std::copy(content.begin(), content.end(), b.begin());
    reader_.card().SetRaw(n, b);
  }
  const Block& b = reader_.card().Raw(n);
  answer_ = {"ok block " + std::to_string(n) + " " + ToHex(Bytes(b.begin(), b.end()))};
}

void SimSession::ValueRequest(const Words& args) {
  const int n = BlockNumber(args[0]);
  if (args.size() > 1) {
    const std::optional<long> amount = simcore::ParseNumber(args[1], INT32_MIN, INT32_MAX);
    if (!amount) throw CommandError("a value is a whole number that fits 32 bits");
    if (n == 0 || IsTrailer(n)) throw CommandError("block " + args[0] + " cannot be a value block");
    reader_.card().SetRaw(n, ValueBlock(static_cast<int32_t>(*amount), static_cast<uint8_t>(n)));
  }
  const std::optional<int32_t> value = ValueOf(reader_.card().Raw(n));
  answer_ = {"ok value " + std::to_string(n) + " " +
             (value ? std::to_string(*value) : std::string("is not a value block"))};
}

void SimSession::KeyRequest(const Words& args) {
  const std::optional<long> sector = simcore::ParseNumber(args[0], 0, kSectors - 1);
  if (!sector) throw CommandError("a sector is a number from 0 to " + std::to_string(kSectors - 1));
  const int s = static_cast<int>(*sector);
  answer_ = {"ok key " + args[0] + " A=" + KeyHex(reader_.WorkingKey(s, KeySlot::kA)) +
             " B=" + KeyHex(reader_.WorkingKey(s, KeySlot::kB)) +
             " kept-A=" + KeyHex(reader_.KeptKey(s, KeySlot::kA)) +
             " kept-B=" + KeyHex(reader_.KeptKey(s, KeySlot::kB))};
}

void SimSession::Reset(const Words&) {
  reader_.PowerCycle();
  answer_ = {"ok reset"};
}

void SimSession::Announce(const Words& args) {
  if (args[0] != "on" && args[0] != "off") throw CommandError("usage: announce on|off");
  announce_ = args[0] == "on";
  answer_ = {"ok announce " + args[0]};
}

void SimSession::Delay(const Words& args) {
  const std::optional<long> ms = simcore::ParseNumber(args[0], 0, 600000);
  if (!ms) throw CommandError("delay needs ms");
  replyDelayMs_ = static_cast<uint32_t>(*ms);
  answer_ = {"ok delay " + args[0]};
}

void SimSession::Quit(const Words&) {
  quit_ = true;
  answer_ = {"ok quit"};
}

}  // namespace ploversim
