#include "fault_plan.h"

#include <algorithm>
#include <sstream>

#include "simcore/command_line.h"
#include "text/hex.h"

namespace ploversim {
namespace {

// Something that cannot be taken for a reply header.
const Bytes kDefaultGarbage{0x5A, 0x00, 0xA5};

bool ReadNumber(std::istringstream& in, uint64_t max, uint64_t& out) {
  std::string word;
  if (!(in >> word)) return false;
  const std::optional<long> n = simcore::ParseNumber(word, 0, static_cast<long>(max));
  if (!n) return false;
  out = static_cast<uint64_t>(*n);
  return true;
}

std::optional<Fault> Refuse(std::string& error, const std::string& why) {
  error = why;
  return std::nullopt;
}

}  // namespace

std::optional<Bytes> ParseHex(const std::string& text) {
  Bytes out;
  int high = -1;  // the first digit of a byte, while its second is awaited
  for (char c : text) {
    if (c == ' ' || c == '-' || c == ':' || c == '\t') continue;
    const int digit = text::HexDigitValue(static_cast<unsigned char>(c));
    if (digit < 0) return std::nullopt;
    if (high < 0) {
      high = digit;
    } else {
      out.push_back(static_cast<uint8_t>(high << 4 | digit));
      high = -1;
    }
  }
  if (high >= 0) return std::nullopt;
  return out;
}

Bytes Noise(size_t count) {
  Bytes out(count);
  for (size_t i = 0; i < count; ++i) {
    uint32_t x = static_cast<uint32_t>(i) * 2654435761u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    out[i] = static_cast<uint8_t>(x >> 24);
  }
  return out;
}

std::string ToHex(const Bytes& bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) out += text::HexPair(b);
  return out;
}

std::optional<Fault> ParseFault(const std::string& words, std::string& error) {
  std::istringstream in(words);
  std::string kind;
  in >> kind;
  Fault f;
  uint64_t n = 0;
  if (kind == "none") {
    f.kind = Fault::Kind::kNone;
  } else if (kind == "silent") {
    f.kind = Fault::Kind::kSilent;
  } else if (kind == "late") {
    f.kind = Fault::Kind::kLate;
    if (!ReadNumber(in, 600000, n)) return Refuse(error, "late needs a delay in ms");
    f.ms = static_cast<uint32_t>(n);
  } else if (kind == "split") {
    f.kind = Fault::Kind::kSplit;
    if (!ReadNumber(in, 4096, n)) return Refuse(error, "split needs a byte count and a pause in ms");
    f.count = n;
    if (!ReadNumber(in, 600000, n)) return Refuse(error, "split needs a byte count and a pause in ms");
    f.ms = static_cast<uint32_t>(n);
  } else if (kind == "garbage") {
    f.kind = Fault::Kind::kGarbage;
    f.garbage = kDefaultGarbage;
  } else if (kind == "short") {
    f.kind = Fault::Kind::kShort;
    if (!ReadNumber(in, 4096, n)) return Refuse(error, "short needs a byte count");
    f.count = n;
  } else if (kind == "dribble") {
    f.kind = Fault::Kind::kDribble;
    if (!ReadNumber(in, 600000, n)) return Refuse(error, "dribble needs the ms between bytes");
    f.ms = static_cast<uint32_t>(n);
  } else if (kind == "flood") {
    f.kind = Fault::Kind::kFlood;
    if (!ReadNumber(in, kMaxFloodBytes, n) || n == 0) return Refuse(error, "flood needs a byte count");
    f.count = n;
  } else {
    return Refuse(error, "unknown fault '" + kind +
                             "' (none, silent, late MS, split N MS, garbage [HEX], short N, dribble MS, "
                             "flood N)");
  }
  // What is left: "always", and for garbage the bytes to send.
  std::string word, hex;
  while (in >> word) {
    if (word == "always") {
      f.always = true;
    } else if (f.kind == Fault::Kind::kGarbage) {
      hex += word;
    } else {
      return Refuse(error, "unexpected '" + word + "'");
    }
  }
  if (!hex.empty()) {
    std::optional<Bytes> bytes = ParseHex(hex);
    if (!bytes || bytes->empty()) return Refuse(error, "garbage needs hex bytes");
    f.garbage = *bytes;
  }
  return f;
}

std::string Describe(const Fault& f) {
  std::ostringstream out;
  switch (f.kind) {
    case Fault::Kind::kNone: out << "none"; break;
    case Fault::Kind::kSilent: out << "silent"; break;
    case Fault::Kind::kLate: out << "late " << f.ms; break;
    case Fault::Kind::kSplit: out << "split " << f.count << ' ' << f.ms; break;
    case Fault::Kind::kGarbage: out << "garbage " << ToHex(f.garbage); break;
    case Fault::Kind::kShort: out << "short " << f.count; break;
    case Fault::Kind::kDribble: out << "dribble " << f.ms; break;
    case Fault::Kind::kFlood: out << "flood " << f.count; break;
  }
  if (f.always && f.kind != Fault::Kind::kNone) out << " always";
  return out.str();
}

std::vector<Piece> FaultPlan::Plan(const Bytes& builtReply, uint32_t replyDelayMs) {
  if (builtReply.empty()) return {};
  Bytes reply = builtReply;
  if (replacement_) {
    reply = *replacement_;
    replacement_.reset();
  }
  const Fault f = fault_;
  if (!f.always) fault_ = Fault{};

  std::vector<Piece> pieces;
  switch (f.kind) {
    case Fault::Kind::kNone:
      pieces.push_back({replyDelayMs, reply});
      break;
    case Fault::Kind::kSilent:
      break;
    case Fault::Kind::kLate:
      pieces.push_back({replyDelayMs + f.ms, reply});
      break;
    case Fault::Kind::kSplit: {
      const size_t first = std::min(f.count, reply.size());
      pieces.push_back({replyDelayMs, Bytes(reply.begin(), reply.begin() + static_cast<long>(first))});
      if (first < reply.size())
        pieces.push_back({f.ms, Bytes(reply.begin() + static_cast<long>(first), reply.end())});
      break;
    }
    case Fault::Kind::kGarbage: {
      Bytes withGarbage = f.garbage;
      withGarbage.insert(withGarbage.end(), reply.begin(), reply.end());
      pieces.push_back({replyDelayMs, withGarbage});
      break;
    }
    case Fault::Kind::kShort:
      pieces.push_back({replyDelayMs, Bytes(reply.begin(), reply.begin() +
                                                static_cast<long>(std::min(f.count, reply.size())))});
      break;
    case Fault::Kind::kDribble:
      for (size_t i = 0; i < reply.size(); ++i) pieces.push_back({i == 0 ? replyDelayMs : f.ms, Bytes{reply[i]}});
      break;
    case Fault::Kind::kFlood: {
      Bytes flooded = Noise(f.count);
      flooded.insert(flooded.end(), reply.begin(), reply.end());
      pieces.push_back({replyDelayMs, std::move(flooded)});
      break;
    }
  }
  // Nothing to send is no piece at all.
  pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                              [](const Piece& p) { return p.bytes.empty(); }),
               pieces.end());
  return pieces;
}

}  // namespace ploversim
