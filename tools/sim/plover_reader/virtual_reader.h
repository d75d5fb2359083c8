#pragma once
// The reader and the card in its field. Answers each command frame the way the control
// expects (BB FF, a status byte, the command's payload, a check byte) and keeps the
// state a developer wants to look at: beeper, LED, LCD, the card's blocks and keys,
// and the keys stored in the reader.
//
// Meanings chosen for the bytes the control passes through untouched:
//   key type 0 selects key A of the sector, any other value key B;
//   value operation 0 adds the amount, 1 subtracts it, anything else is refused (A2);
//   a beep request with a count but a beep time of 0 is refused (BA).
// Statuses: A0 no card (or a halted one), A1 refused (wrong key, no such block or
// sector), A2 not a value block or a value operation the card cannot do; a key
// loaded for a sector past the last one is answered A0.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frame_parser.h"

namespace ploversim {

inline constexpr int kSectors = 16;
inline constexpr int kBlocks = kSectors * 4;
using Key = std::array<uint8_t, 6>;
using Block = std::array<uint8_t, 16>;

struct Feedback {
  int beepRequests = 0;
  int beepsTotal = 0;
  uint8_t beepCount = 0, beepTime = 0, beepDelay = 0, ledTime = 0;
  Bytes lcd = Bytes(32, 0x20);
};

class VirtualReader {
 public:
  VirtualReader();

  // The reply to a well-formed frame; empty when the command has none (close card).
  Bytes Handle(uint8_t command, const Bytes& data);

  // The card.
  void SetCardPresent(bool present);
  bool CardPresent() const { return present_; }
  bool CardHalted() const { return halted_; }
  void SetUid(const std::array<uint8_t, 4>& uid);
  const std::array<uint8_t, 4>& Uid() const { return uid_; }
  void SetBlock(int block, const Block& content) { blocks_.at(static_cast<size_t>(block)) = content; }
  const Block& GetBlock(int block) const { return blocks_.at(static_cast<size_t>(block)); }
  const Key& StoredKey(int sector, uint8_t keyType) const;
  bool KeysSaved() const { return keysSaved_; }
  const Feedback& feedback() const { return feedback_; }

  // BB FF status payload check.
  static Bytes Reply(uint8_t status, const Bytes& payload = {});

 private:
  Bytes FindCard();
  Bytes Beep(const Bytes& d);
  Bytes ShowLcd(const Bytes& d);
  Bytes Read(uint8_t command, uint8_t block, uint8_t keyType, const Key& key);
  Bytes Write(uint8_t block, uint8_t keyType, const Key& key, const uint8_t* content);
  Bytes ValueOperation(uint8_t command, uint8_t op, uint8_t block, uint8_t keyType,
                       const Key& key, const uint8_t* amount);
  Bytes LoadKey(uint8_t sector, uint8_t keyType, const Key& key);
  // A0 / A1 when the card cannot be used with this block and key, else 0.
  uint8_t Refusal(uint8_t block, uint8_t keyType, const Key& key) const;

  bool present_ = true;
  bool halted_ = false;
  bool keysSaved_ = false;
  std::array<uint8_t, 4> uid_{0x3A, 0x5C, 0x91, 0x0E};
  std::array<Block, kBlocks> blocks_{};
  std::array<std::array<Key, 2>, kSectors> readerKeys_{};
  Feedback feedback_;
};

}  // namespace ploversim
