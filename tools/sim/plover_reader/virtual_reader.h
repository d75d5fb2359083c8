#pragma once
// The reader with its beeper, LED and LCD, its own key store, and the card in its field.
// Answers each command frame the way the control expects (BB FF, a status byte, the
// command's payload, a check byte).
//
// Meanings chosen for the bytes the control passes through untouched:
//   key type 0 selects key A of the sector, any other value key B;
//   value operation 0 adds the amount to the value block, 1 subtracts it; any other
//   operation is refused with A2;
//   a beep request with a count but a beep time of 0 is refused (BA).
// Statuses: A0 no card in the field (or a halted one: the close-card command halts it,
// the find-card command wakes it); A1 refused: a wrong key, a block or sector past the
// last one, a write to block 0; A2 not a value block (or an unknown value operation, or
// a result that would not fit 32 bits).
//
// Key store: the key-load command (50) puts a key into the reader's working keys, which
// the stored-key commands (11, 21, 31) use at once; the key-store command (60) keeps the
// working keys so that they survive a power cycle. Both start as FF FF FF FF FF FF.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frame_parser.h"
#include "virtual_card.h"

namespace ploversim {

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

  // The card and the field. A card put on the reader (or a new one) starts awake.
  void PutCardOn();
  void TakeCardOff();
  void NewCard(const Uid& uid);
  bool CardOnReader() const { return onReader_; }
  bool CardHalted() const { return halted_; }
  VirtualCard& card() { return card_; }
  const VirtualCard& card() const { return card_; }

  // The key store.
  const Key& WorkingKey(int sector, KeySlot slot) const;
  const Key& KeptKey(int sector, KeySlot slot) const;
  // Whether every working key is also kept.
  bool KeysSaved() const { return working_ == kept_; }
  // Power off and on: the working keys are the kept ones again, the LCD is blank, the
  // card in the field wakes up.
  void PowerCycle();

  const Feedback& feedback() const { return feedback_; }

  // BB FF status payload check.
  static Bytes Reply(uint8_t status, const Bytes& payload = {});
  // The answer to a search that found the card: BB FF 70, the four identity bytes, check.
  Bytes CardFoundReply() const;

 private:
  using KeyStore = std::array<std::array<Key, 2>, kSectors>;
  friend std::optional<size_t> DataLength(uint8_t command);
  // One command the reader knows: its byte, how many data bytes its frame carries
  // (between the command byte and the check byte), and its answer.
  struct Handler {
    uint8_t command;
    size_t dataLength;
    Bytes (VirtualReader::*handle)(const Bytes& data);
  };
  static const Handler kHandlers[];

  Bytes FindCard(const Bytes& d);
  Bytes CloseCard(const Bytes& d);
  Bytes Beep(const Bytes& d);
  Bytes ShowLcd(const Bytes& d);
  Bytes ReadWithKey(const Bytes& d);
  Bytes ReadStoredKey(const Bytes& d);
  Bytes WriteWithKey(const Bytes& d);
  Bytes WriteStoredKey(const Bytes& d);
  Bytes ValueWithKey(const Bytes& d);
  Bytes ValueStoredKey(const Bytes& d);
  Bytes LoadKey(const Bytes& d);
  Bytes SaveKeys(const Bytes& d);

  Bytes Read(uint8_t command, uint8_t block, uint8_t keyType, const Key* key);
  Bytes Write(uint8_t block, uint8_t keyType, const Key* key, const uint8_t* content);
  Bytes ValueOperation(uint8_t command, uint8_t op, uint8_t block, uint8_t keyType,
                       const Key* key, const uint8_t* amount);
  // A0 / A1 when the card cannot be used with this block and key, else 0. A null key
  // is the reader's working key for the block's sector.
  uint8_t Refusal(uint8_t block, uint8_t keyType, const Key* key) const;

  VirtualCard card_;
  bool onReader_ = true;
  bool halted_ = false;
  KeyStore working_{};
  KeyStore kept_{};
  Feedback feedback_;
};

}  // namespace ploversim
