#include "standin_script.h"

#include <cerrno>
#include <cstdlib>
#include <utility>
#include <sstream>

#include "text/hex.h"

namespace reader_maker {
namespace {

constexpr uint32_t kMaxDelayMs = 600000;

struct Line {
  std::string keyword;
  std::vector<std::string> words;
  size_t begin = 0, end = 0;  // the line's span in the script, line end included
};

std::vector<Line> SplitLines(std::string_view script) {
  std::vector<Line> lines;
  size_t pos = 0;
  while (pos < script.size()) {
    size_t eol = script.find('\n', pos);
    size_t end = eol == std::string_view::npos ? script.size() : eol + 1;
    std::string_view body = script.substr(pos, end - pos);
    body = body.substr(0, body.find('#'));
    std::istringstream words{std::string(body)};
    Line line{{}, {}, pos, end};
    std::string word;
    while (words >> word) line.words.push_back(word);
    if (!line.words.empty()) {
      line.keyword = line.words.front();
      line.words.erase(line.words.begin());
    }
    lines.push_back(line);
    pos = end;
  }
  return lines;
}

bool ParseResult(const std::string& word, int32_t& value) {
  errno = 0;
  char* end = nullptr;
  long long parsed = std::strtoll(word.c_str(), &end, 0);
  if (word.empty() || *end != '\0' || errno != 0) return false;
  // Results are 32-bit: 0xFFFFFFFF is -1.
  if (parsed < -2147483648LL || parsed > 0xFFFFFFFFLL) return false;
  value = static_cast<int32_t>(static_cast<uint32_t>(parsed));
  return true;
}

bool ParseByte(const std::string& word, uint8_t& value) {
  if (word.size() != 2) return false;
  int high = text::HexDigitValue(word[0]), low = text::HexDigitValue(word[1]);
  if (high < 0 || low < 0) return false;
  value = static_cast<uint8_t>(high * 16 + low);
  return true;
}

// "<result> [bytes...] [delay <ms>] [thread] [pump]" for init, open and read (bytes on
// reads only); exit takes no result, only the options. The options stand at the end, in
// any order, each once.
std::optional<std::string> ParseStep(const Line& line, Entry entry, Answer& answer, bool& hasBytes) {
  std::vector<std::string> words = line.words;
  for (bool delay = false;;) {
    if (!answer.ownThread && !words.empty() && words.back() == "thread") {
      answer.ownThread = true;
      words.pop_back();
    } else if (!answer.pump && !words.empty() && words.back() == "pump") {
      answer.pump = true;
      words.pop_back();
    } else if (!delay && words.size() >= 2 && words[words.size() - 2] == "delay") {
      char* end = nullptr;
      unsigned long ms = std::strtoul(words.back().c_str(), &end, 10);
      if (words.back().empty() || *end != '\0' || ms > kMaxDelayMs) return "bad delay " + words.back();
      answer.delayMs = static_cast<uint32_t>(ms);
      delay = true;
      words.resize(words.size() - 2);
    } else {
      break;
    }
  }
  if (entry == Entry::kExit) {
    if (!words.empty()) return "exit takes no result";
    return std::nullopt;
  }
  if (words.empty()) return "no result";
  if (!ParseResult(words.front(), answer.result)) return "bad result " + words.front();
  hasBytes = words.size() > 1;
  if (hasBytes && entry != Entry::kRead) return "bytes are for reads only";
  if (words.size() - 1 > kBufferSize) return "more than 100 bytes";
  for (size_t i = 1; i < words.size(); ++i) {
    uint8_t byte = 0;
    if (!ParseByte(words[i], byte)) return "bad byte " + words[i];
    answer.bytes.push_back(byte);
  }
  return std::nullopt;
}

std::optional<std::string> ParseCard(const Line& line, std::optional<std::vector<uint8_t>>& card) {
  if (line.words.size() == 1 && line.words[0] == "none") {
    card.reset();
    return std::nullopt;
  }
  if (line.words.empty()) return "no card bytes";
  if (line.words.size() > kBufferSize) return "more than 100 bytes";
  std::vector<uint8_t> bytes;
  for (const std::string& word : line.words) {
    uint8_t byte = 0;
    if (!ParseByte(word, byte)) return "bad byte " + word;
    bytes.push_back(byte);
  }
  card = bytes;
  return std::nullopt;
}

std::optional<Entry> EntryNamed(const std::string& keyword) {
  static const std::pair<const char*, Entry> kNames[] = {
      {"init", Entry::kInit}, {"open", Entry::kOpen}, {"read", Entry::kRead}, {"exit", Entry::kExit}};
  for (const auto& [name, entry] : kNames) {
    if (keyword == name) return entry;
  }
  return std::nullopt;
}

std::string HexBytes(const std::vector<uint8_t>& bytes) {
  std::string out;
  for (uint8_t byte : bytes) out += " " + text::HexPair(byte);
  return out;
}

}  // namespace

std::vector<uint8_t> DefaultCard() { return {0x78, 0x56, 0x34, 0x12}; }

Decision Decide(std::string_view script, Entry entry) {
  Decision decision;
  std::optional<std::vector<uint8_t>> card = DefaultCard();
  std::optional<Line> taken;
  Answer scripted;
  bool scriptedBytes = false;
  int number = 0;
  for (const Line& line : SplitLines(script)) {
    ++number;
    if (line.keyword.empty()) continue;
    std::optional<std::string> error;
    if (line.keyword == "card") {
      error = ParseCard(line, card);
    } else if (std::optional<Entry> lineEntry = EntryNamed(line.keyword)) {
      Answer answer;
      bool hasBytes = false;
      error = ParseStep(line, *lineEntry, answer, hasBytes);
      if (!error && *lineEntry == entry && !taken) {
        taken = line;
        scripted = answer;
        scriptedBytes = hasBytes;
      }
    } else {
      error = "unknown word " + line.keyword;
    }
    if (error) decision.errors.push_back("line " + std::to_string(number) + ": " + *error);
  }

  decision.rest = std::string(script);
  if (taken) {
    decision.fromScript = true;
    decision.answer = scripted;
    decision.rest.erase(taken->begin, taken->end - taken->begin);
  } else {
    decision.answer.result = entry == Entry::kInit ? 1 : entry == Entry::kRead && !card ? 1 : 0;
  }
  // A successful read without bytes of its own finds the card on the reader.
  if (entry == Entry::kRead && !scriptedBytes && decision.answer.result == 0 && card) decision.answer.bytes = *card;
  return decision;
}

std::string InitLogLine(int32_t result) { return "MUR200Init -> " + std::to_string(result); }

std::string OpenLogLine(int32_t port, int32_t result) {
  return "MUR200Open " + std::to_string(port) + " -> " + std::to_string(result);
}

std::string ReadLogLine(int32_t first, int32_t second, bool bufferWasZero, int32_t result,
                        const std::vector<uint8_t>& written) {
  return "CPU_SM1#7 " + std::to_string(first) + " " + std::to_string(second) +
         (bufferWasZero ? " buffer(zeroed)" : " buffer(dirty)") + " -> " + std::to_string(result) + HexBytes(written);
}

std::string ExitLogLine() { return "MUR200Exit"; }

std::string LibraryThreadNote() { return " [library thread]"; }

std::string ErrorLogLine(const std::string& error) { return "! script " + error; }

}  // namespace reader_maker
