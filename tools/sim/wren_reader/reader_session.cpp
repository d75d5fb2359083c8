#include "wren_reader/reader_session.h"

#include <chrono>
#include <thread>

#include "simcore/hex_text.h"
#include "wren_reader/card_frames.h"

namespace wren_sim {
namespace {

using simcore::CommandError;

CardId CardArg(const std::string& text) {
  auto id = ParseCardId(text);
  if (!id) throw CommandError("\"" + text + "\" is not a card identifier of 10 hex digits");
  return *id;
}

long NumberArg(const std::string& text, long min, long max, const char* what) {
  auto n = simcore::ParseNumber(text, min, max);
  if (!n) {
    throw CommandError(std::string(what) + " must be a number from " + std::to_string(min) +
                       " to " + std::to_string(max) + ", not \"" + text + "\"");
  }
  return *n;
}

// The card a short frame is cut from when the command names none.
const char kDefaultCard[] = "123456789A";

}  // namespace

ReaderSession::ReaderSession(simcore::SerialLine& line, Log log, unsigned seed)
    : line_(line), log_(std::move(log)), random_(seed) {
  commands_ = {
      {"card", 1, 1, "card <10 hex digits>      a valid frame for that card",
       [this](const auto& a) { Send(CardFrame(CardArg(a[0]))); }},
      {"broken", 1, 1, "broken <10 hex digits>    the card's frame with a wrong check byte",
       [this](const auto& a) { Send(BrokenFrame(CardArg(a[0]))); }},
      {"double", 2, 2, "double <hex10> <hex10>    two valid frames in one write",
       [this](const auto& a) {
         Bytes both = CardFrame(CardArg(a[0]));
         Bytes second = CardFrame(CardArg(a[1]));
         both.insert(both.end(), second.begin(), second.end());
         Send(both);
       }},
      {"short", 1, 2, "short <1-7> [<hex10>]     a valid frame cut to that many bytes",
       [this](const auto& a) {
         long n = NumberArg(a[0], 1, static_cast<long>(kFrameSize) - 1, "the length");
         Send(ShortFrame(CardArg(a.size() > 1 ? a[1] : kDefaultCard), static_cast<size_t>(n)));
       }},
      {"noise", 1, 1, "noise <1-4096>            that many random bytes",
       [this](const auto& a) {
         long n = NumberArg(a[0], 1, 4096, "the count");
         std::uniform_int_distribution<int> byte(0, 255);
         Bytes bytes(static_cast<size_t>(n));
         for (auto& b : bytes) b = static_cast<uint8_t>(byte(random_));
         Send(bytes);
       }},
      {"raw", 1, 4096, "raw <hex bytes>           exactly these bytes",
       [this](const auto& a) {
         std::string text;
         for (const auto& word : a) text += word + " ";
         auto bytes = simcore::ParseHex(text);
         if (!bytes) throw CommandError("raw takes hex bytes, two digits each");
         Send(*bytes);
       }},
      {"sleep", 1, 1, "sleep <0-60000>           wait that many milliseconds",
       [](const auto& a) {
         long ms = NumberArg(a[0], 0, 60000, "the time");
         std::this_thread::sleep_for(std::chrono::milliseconds(ms));
       }},
      {"quit", 0, 0, "quit                      stop the simulator",
       [this](const auto&) { quit_ = true; }},
      {"help", 0, 0, "help                      list the commands",
       [this](const auto&) {
         for (const auto& entry : commands_) log_("usage " + entry.usage);
       }},
  };
}

bool ReaderSession::Run(std::string_view command_line) {
  simcore::RunCommandLine(commands_, command_line);
  return !quit_;
}

void ReaderSession::Send(const std::vector<uint8_t>& bytes) {
  line_.Write(bytes);
  log_("sent " + simcore::ToHex(bytes));
}

void ReaderSession::DrainLine() {
  for (;;) {
    auto bytes = line_.Read(4096, 0);
    if (bytes.empty()) return;
    log_("received " + simcore::ToHex(bytes));
  }
}

}  // namespace wren_sim
