#include "virtual_reader.h"

#include <algorithm>

#include "frame_parser.h"
#include "text/check_byte.h"

namespace ploversim {
namespace {

constexpr uint8_t kOk = 0x00;
constexpr uint8_t kNoCard = 0xA0;
constexpr uint8_t kRefused = 0xA1;
constexpr uint8_t kNotValue = 0xA2;
constexpr uint8_t kWriteDone = 0xAF;
constexpr uint8_t kBeepRefused = 0xBA;
constexpr uint8_t kLcdShown = 0x84;

constexpr uint8_t kAdd = 0;
constexpr uint8_t kSubtract = 1;

KeySlot SlotOf(uint8_t keyType) { return keyType == 0 ? KeySlot::kA : KeySlot::kB; }

Key KeyAt(const Bytes& d, size_t offset) {
  Key k{};
  std::copy(d.begin() + static_cast<long>(offset), d.begin() + static_cast<long>(offset + k.size()), k.begin());
  return k;
}

}  // namespace

// Data layouts (after AA FF and the command byte):
//   10 block, key type, key[6]            11 block, key type
//   20 block, key type, key[6], data[16]  21 block, key type, data[16]
//   30 operation, block, key type, key[6], amount[4] (most significant byte first)
//   31 operation, block, key type, amount[4]
//   50 sector, key type, key[6]           60, 40 nothing    70 search mode
//   B0 count, time, delay, LED time       C0 32 display bytes
const VirtualReader::Handler VirtualReader::kHandlers[] = {
    {0x10, 8, &VirtualReader::ReadWithKey},   {0x11, 2, &VirtualReader::ReadStoredKey},
    {0x20, 24, &VirtualReader::WriteWithKey}, {0x21, 18, &VirtualReader::WriteStoredKey},
    {0x30, 13, &VirtualReader::ValueWithKey}, {0x31, 7, &VirtualReader::ValueStoredKey},
    {0x40, 0, &VirtualReader::CloseCard},     {0x50, 8, &VirtualReader::LoadKey},
    {0x60, 0, &VirtualReader::SaveKeys},      {0x70, 1, &VirtualReader::FindCard},
    {0xB0, 4, &VirtualReader::Beep},          {0xC0, 32, &VirtualReader::ShowLcd},
};

// The frame parser's lengths are the handlers' (frame_parser.h).
std::optional<size_t> DataLength(uint8_t command) {
  for (const VirtualReader::Handler& h : VirtualReader::kHandlers)
    if (h.command == command) return h.dataLength;
  return std::nullopt;
}

VirtualReader::VirtualReader() {
  for (auto& keys : working_) keys = {kFactoryKey, kFactoryKey};
  kept_ = working_;
}

Bytes VirtualReader::Reply(uint8_t status, const Bytes& payload) {
  Bytes r;
  r.reserve(payload.size() + 4);  // (also keeps gcc 12's -Warray-bounds quiet)
  r.push_back(0xBB);
  r.push_back(0xFF);
  r.push_back(status);
  r.insert(r.end(), payload.begin(), payload.end());
  r.push_back(text::XorCheckByte(r.begin(), r.end()));
  return r;
}

Bytes VirtualReader::CardFoundReply() const {
  const Uid& uid = card_.uid();
  return Reply(0x70, Bytes(uid.begin(), uid.end()));
}

Bytes VirtualReader::Handle(uint8_t command, const Bytes& d) {
  for (const Handler& h : kHandlers)
    if (h.command == command) return (this->*h.handle)(d);
  return {};
}

void VirtualReader::PutCardOn() {
  onReader_ = true;
  halted_ = false;
}

void VirtualReader::TakeCardOff() {
  onReader_ = false;
  halted_ = false;
}

void VirtualReader::NewCard(const Uid& uid) {
  card_ = VirtualCard(uid);
  PutCardOn();
}

const Key& VirtualReader::WorkingKey(int sector, KeySlot slot) const {
  return working_.at(static_cast<size_t>(sector))[slot == KeySlot::kA ? 0 : 1];
}

const Key& VirtualReader::KeptKey(int sector, KeySlot slot) const {
  return kept_.at(static_cast<size_t>(sector))[slot == KeySlot::kA ? 0 : 1];
}

void VirtualReader::PowerCycle() {
  working_ = kept_;
  feedback_.lcd.assign(32, 0x20);
  halted_ = false;
}

Bytes VirtualReader::FindCard(const Bytes&) {
  if (!onReader_) return Reply(kNoCard);
  halted_ = false;
  return CardFoundReply();
}

Bytes VirtualReader::CloseCard(const Bytes&) {
  halted_ = onReader_;
  return {};
}

Bytes VirtualReader::Beep(const Bytes& d) {
  if (d[0] > 0 && d[1] == 0) return Reply(kBeepRefused);
  feedback_.beepCount = d[0];
  feedback_.beepTime = d[1];
  feedback_.beepDelay = d[2];
  feedback_.ledTime = d[3];
  ++feedback_.beepRequests;
  feedback_.beepsTotal += d[0];
  return Reply(0xB0);
}

Bytes VirtualReader::ShowLcd(const Bytes& d) {
  feedback_.lcd = d;
  return Reply(0xC0, {kLcdShown});
}

Bytes VirtualReader::ReadWithKey(const Bytes& d) {
  const Key key = KeyAt(d, 2);
  return Read(0x10, d[0], d[1], &key);
}
Bytes VirtualReader::ReadStoredKey(const Bytes& d) { return Read(0x11, d[0], d[1], nullptr); }
Bytes VirtualReader::WriteWithKey(const Bytes& d) {
  const Key key = KeyAt(d, 2);
  return Write(d[0], d[1], &key, d.data() + 8);
}
Bytes VirtualReader::WriteStoredKey(const Bytes& d) { return Write(d[0], d[1], nullptr, d.data() + 2); }
Bytes VirtualReader::ValueWithKey(const Bytes& d) {
  const Key key = KeyAt(d, 3);
  return ValueOperation(0x30, d[0], d[1], d[2], &key, d.data() + 9);
}
Bytes VirtualReader::ValueStoredKey(const Bytes& d) {
  return ValueOperation(0x31, d[0], d[1], d[2], nullptr, d.data() + 3);
}

uint8_t VirtualReader::Refusal(uint8_t block, uint8_t keyType, const Key* key) const {
  if (!onReader_ || halted_) return kNoCard;
  if (block >= kBlocks) return kRefused;
  const KeySlot slot = SlotOf(keyType);
  const Key& presented = key ? *key : WorkingKey(SectorOf(block), slot);
  return card_.Opens(block, slot, presented) ? kOk : kRefused;
}

Bytes VirtualReader::Read(uint8_t command, uint8_t block, uint8_t keyType, const Key* key) {
  if (uint8_t refusal = Refusal(block, keyType, key)) return Reply(refusal);
  const Block b = card_.Read(block);
  return Reply(command, Bytes(b.begin(), b.end()));
}

Bytes VirtualReader::Write(uint8_t block, uint8_t keyType, const Key* key, const uint8_t* content) {
  if (uint8_t refusal = Refusal(block, keyType, key)) return Reply(refusal);
  Block b{};
  std::copy(content, content + b.size(), b.begin());
  return Reply(card_.Write(block, b) ? kWriteDone : kRefused);
}

Bytes VirtualReader::ValueOperation(uint8_t command, uint8_t op, uint8_t block, uint8_t keyType,
                                    const Key* key, const uint8_t* amount) {
  if (uint8_t refusal = Refusal(block, keyType, key)) return Reply(refusal);
  if (op != kAdd && op != kSubtract) return Reply(kNotValue);
  // The amount travels most significant byte first and counts as unsigned.
  const int64_t magnitude = static_cast<int64_t>(static_cast<uint32_t>(amount[0]) << 24 |
                                                 static_cast<uint32_t>(amount[1]) << 16 |
                                                 static_cast<uint32_t>(amount[2]) << 8 | amount[3]);
  if (card_.ChangeValue(block, op == kAdd ? magnitude : -magnitude) != VirtualCard::ValueOutcome::kDone)
    return Reply(kNotValue);
  // The answer carries the new value, least significant byte first, as the block holds it.
  const Block& b = card_.Raw(block);
  return Reply(command, Bytes(b.begin(), b.begin() + 4));
}

Bytes VirtualReader::LoadKey(const Bytes& d) {
  if (d[0] >= kSectors) return Reply(kRefused);
  working_[d[0]][SlotOf(d[1]) == KeySlot::kA ? 0 : 1] = KeyAt(d, 2);
  return Reply(0x50);
}

Bytes VirtualReader::SaveKeys(const Bytes&) {
  kept_ = working_;
  return Reply(0x60);
}

}  // namespace ploversim
