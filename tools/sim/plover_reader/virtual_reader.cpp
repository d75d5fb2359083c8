#include "virtual_reader.h"

#include <algorithm>

namespace ploversim {
namespace {

constexpr uint8_t kOk = 0x00;
constexpr uint8_t kNoCard = 0xA0;
constexpr uint8_t kRefused = 0xA1;
constexpr uint8_t kNotValue = 0xA2;
constexpr uint8_t kWriteDone = 0xAF;
constexpr uint8_t kBeepRefused = 0xBA;
constexpr uint8_t kLcdShown = 0x84;

constexpr Key kTransportKey{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr uint8_t kTrailerAccess[4] = {0xFF, 0x07, 0x80, 0x69};

bool IsTrailer(int block) { return block % 4 == 3; }

Key KeyAt(const Bytes& d, size_t offset) {
  Key k{};
  std::copy(d.begin() + static_cast<long>(offset), d.begin() + static_cast<long>(offset + 6), k.begin());
  return k;
}

int32_t LoadLe(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void StoreLe(uint8_t* p, int32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

// Value, its complement, value again, then an address byte pattern.
bool IsValueBlock(const Block& b) {
  for (int i = 0; i < 4; ++i)
    if (b[i] != b[8 + i] || static_cast<uint8_t>(~b[i]) != b[4 + i]) return false;
  return b[12] == b[14] && b[13] == b[15] && static_cast<uint8_t>(~b[12]) == b[13];
}

}  // namespace

VirtualReader::VirtualReader() {
  for (auto& keys : readerKeys_) keys = {kTransportKey, kTransportKey};
  for (int s = 0; s < kSectors; ++s) {
    Block& trailer = blocks_[static_cast<size_t>(s * 4 + 3)];
    std::copy(kTransportKey.begin(), kTransportKey.end(), trailer.begin());
    std::copy(std::begin(kTrailerAccess), std::end(kTrailerAccess), trailer.begin() + 6);
    std::copy(kTransportKey.begin(), kTransportKey.end(), trailer.begin() + 10);
  }
  SetUid(uid_);
}

void VirtualReader::SetCardPresent(bool present) {
  present_ = present;
  halted_ = false;  // a card put on the reader starts fresh
}

void VirtualReader::SetUid(const std::array<uint8_t, 4>& uid) {
  uid_ = uid;
  Block& b0 = blocks_[0];
  std::copy(uid.begin(), uid.end(), b0.begin());
  b0[4] = static_cast<uint8_t>(uid[0] ^ uid[1] ^ uid[2] ^ uid[3]);  // the UID's check byte
  b0[5] = 0x08;
  b0[6] = 0x04;
  b0[7] = 0x00;
}

const Key& VirtualReader::StoredKey(int sector, uint8_t keyType) const {
  return readerKeys_.at(static_cast<size_t>(sector))[keyType == 0 ? 0 : 1];
}

Bytes VirtualReader::Reply(uint8_t status, const Bytes& payload) {
  Bytes r;
  r.reserve(payload.size() + 4);
  r.push_back(0xBB);
  r.push_back(0xFF);
  r.push_back(status);
  r.insert(r.end(), payload.begin(), payload.end());
  uint8_t check = 0;
  for (uint8_t b : r) check ^= b;
  r.push_back(check);
  return r;
}

Bytes VirtualReader::Handle(uint8_t command, const Bytes& d) {
  switch (command) {
    case 0x70: return FindCard();
    case 0x40:
      halted_ = present_;
      return {};
    case 0xB0: return Beep(d);
    case 0xC0: return ShowLcd(d);
    case 0x10: return Read(command, d[0], d[1], KeyAt(d, 2));
    case 0x11: return Read(command, d[0], d[1], StoredKey(std::min(d[0] / 4, kSectors - 1), d[1]));
    case 0x20: return Write(d[0], d[1], KeyAt(d, 2), d.data() + 8);
    case 0x21:
      return Write(d[0], d[1], StoredKey(std::min(d[0] / 4, kSectors - 1), d[1]), d.data() + 2);
    case 0x30: return ValueOperation(command, d[0], d[1], d[2], KeyAt(d, 3), d.data() + 9);
    case 0x31:
      return ValueOperation(command, d[0], d[1], d[2],
                            StoredKey(std::min(d[1] / 4, kSectors - 1), d[2]), d.data() + 3);
    case 0x50: return LoadKey(d[0], d[1], KeyAt(d, 2));
    case 0x60:
      keysSaved_ = true;
      return Reply(0x60);
    default: return {};
  }
}

Bytes VirtualReader::FindCard() {
  if (!present_) return Reply(kNoCard);
  halted_ = false;
  return Reply(0x70, {uid_[0], uid_[1], uid_[2], uid_[3]});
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

uint8_t VirtualReader::Refusal(uint8_t block, uint8_t keyType, const Key& key) const {
  if (!present_ || halted_) return kNoCard;
  if (block >= kBlocks) return kRefused;
  const Block& trailer = blocks_[static_cast<size_t>(block / 4 * 4 + 3)];
  const auto* sectorKey = trailer.data() + (keyType == 0 ? 0 : 10);
  return std::equal(key.begin(), key.end(), sectorKey) ? kOk : kRefused;
}

Bytes VirtualReader::Read(uint8_t command, uint8_t block, uint8_t keyType, const Key& key) {
  if (uint8_t refusal = Refusal(block, keyType, key)) return Reply(refusal);
  const Block& b = blocks_[block];
  return Reply(command, Bytes(b.begin(), b.end()));
}

Bytes VirtualReader::Write(uint8_t block, uint8_t keyType, const Key& key, const uint8_t* content) {
  if (uint8_t refusal = Refusal(block, keyType, key)) return Reply(refusal);
  if (block == 0) return Reply(kRefused);  // the manufacturer block is read-only
  std::copy(content, content + 16, blocks_[block].begin());
  return Reply(kWriteDone);
}

Bytes VirtualReader::ValueOperation(uint8_t command, uint8_t op, uint8_t block, uint8_t keyType,
                                    const Key& key, const uint8_t* amount) {
  if (uint8_t refusal = Refusal(block, keyType, key)) return Reply(refusal);
  Block& b = blocks_[block];
  if (IsTrailer(block) || block == 0 || !IsValueBlock(b) || op > 1) return Reply(kNotValue);
  // The amount travels most significant byte first.
  const int64_t delta = static_cast<int32_t>(static_cast<uint32_t>(amount[0]) << 24 |
                                             static_cast<uint32_t>(amount[1]) << 16 |
                                             static_cast<uint32_t>(amount[2]) << 8 | amount[3]);
  const int64_t value = static_cast<int64_t>(LoadLe(b.data())) + (op == 0 ? delta : -delta);
  if (value < INT32_MIN || value > INT32_MAX) return Reply(kNotValue);
  const int32_t v = static_cast<int32_t>(value);
  StoreLe(b.data(), v);
  StoreLe(b.data() + 4, ~v);
  StoreLe(b.data() + 8, v);
  Bytes payload(b.begin(), b.begin() + 4);
  return Reply(command, payload);
}

Bytes VirtualReader::LoadKey(uint8_t sector, uint8_t keyType, const Key& key) {
  if (sector >= kSectors) return Reply(kNoCard);
  readerKeys_[sector][keyType == 0 ? 0 : 1] = key;
  keysSaved_ = false;
  return Reply(0x50);
}

}  // namespace ploversim
