#include "serial/settings.h"

#include <array>
#include <utility>

#include "serial/comm_errors.h"

namespace serial {
namespace {

// The rates the serial control accepts in its settings text.
constexpr std::array<std::pair<std::string_view, uint32_t>, 16> kRates{{
    {"110", 110},       {"300", 300},       {"600", 600},       {"1200", 1200},
    {"2400", 2400},     {"4800", 4800},     {"9600", 9600},     {"14400", 14400},
    {"19200", 19200},   {"28800", 28800},   {"38400", 38400},   {"56000", 56000},
    {"57600", 57600},   {"115200", 115200}, {"128000", 128000}, {"256000", 256000},
}};

constexpr std::array<std::pair<char, Parity>, 5> kParities{{
    {'N', Parity::kNone}, {'E', Parity::kEven}, {'O', Parity::kOdd},
    {'M', Parity::kMark}, {'S', Parity::kSpace},
}};

constexpr std::array<std::pair<std::string_view, uint8_t>, 5> kDataBits{{
    {"4", 4}, {"5", 5}, {"6", 6}, {"7", 7}, {"8", 8},
}};

constexpr std::array<std::pair<std::string_view, StopBits>, 3> kStopBits{{
    {"1", StopBits::kOne}, {"1.5", StopBits::kOneAndHalf}, {"2", StopBits::kTwo},
}};

[[noreturn]] void Reject() { rt::Raise(kErrInvalidPropertyValue); }

template <typename Table, typename Key>
auto Lookup(const Table& table, const Key& key) {
  for (const auto& [text, value] : table) {
    if (text == key) return value;
  }
  Reject();
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Splits at the commas; more or fewer than four fields is not a settings text.
std::array<std::string_view, 4> Fields(std::string_view text) {
  std::array<std::string_view, 4> fields;
  for (size_t i = 0; i < fields.size(); ++i) {
    const size_t comma = text.find(',');
    const bool last = i + 1 == fields.size();
    if (last != (comma == std::string_view::npos)) Reject();
    fields[i] = text.substr(0, comma);
    if (!last) text.remove_prefix(comma + 1);
  }
  return fields;
}

}  // namespace

Settings ParseSettings(std::string_view text) {
  const auto [rate, parity, dataBits, stopBits] = Fields(text);
  if (parity.size() != 1) Reject();
  Settings settings;
  settings.baudRate = Lookup(kRates, rate);
  settings.parity = Lookup(kParities, Upper(parity[0]));
  settings.dataBits = Lookup(kDataBits, dataBits);
  settings.stopBits = Lookup(kStopBits, stopBits);
  return settings;
}

}  // namespace serial
