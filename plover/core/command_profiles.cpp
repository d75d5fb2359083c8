#include "command_profiles.h"

#include <utility>
#include <vector>

namespace plover {
namespace {

constexpr std::size_t kKeyBytes = 6;
constexpr std::size_t kBlockBytes = 16;
constexpr std::size_t kDisplayBytes = 32;

// A refused amount: the value operations answer "0" (the value-block writes answer with
// the text of a false boolean); nothing is sent.
constexpr char16_t kOperationAmountRefused[] = u"0";

// A profile row as plover_members.h writes it: the wire part first, then the arguments.
struct Row : CommandProfile {
  Row Taking(std::vector<DataField> fields) && {
    parameters.data = std::move(fields);
    return std::move(*this);
  }
  Row ByteFirst(int argument) && {
    parameters.byteFirst = argument;
    return std::move(*this);
  }
  Row AmountFirst(int argument, const char16_t* refused) && {
    parameters.amount = argument;
    parameters.amountRefused = refused;
    return std::move(*this);
  }
  Row ShowingTheFrameUnanswered() && {
    unansweredShowsFrame = true;
    return std::move(*this);
  }
};

DataField Byte(int argument) { return {FieldKind::kByte, argument, 0}; }
DataField Hex(int argument, std::size_t length) { return {FieldKind::kHex, argument, length}; }
DataField Amount() { return {FieldKind::kAmount, 0, 0}; }
DataField ValueBlock(int blockArgument) { return {FieldKind::kValueBlock, blockArgument, 0}; }
DataField Display(int argument, std::size_t length) { return {FieldKind::kDisplay, argument, length}; }

Row Profile(uint8_t command, WaitForm firstWait, int threshold, std::vector<StatusRow> rows, OtherRow other,
            SecondWait secondWait, const char16_t* separator, const char16_t* noReply,
            std::optional<std::u16string> error) {
  Row p;
  p.command = command;
  p.firstWait = firstWait;
  p.firstThreshold = threshold;
  p.firstLimit = firstWait == WaitForm::kStrict ? 250 : 1000;
  p.statusRows = std::move(rows);
  p.otherRow = std::move(other);
  p.secondWait = secondWait;
  p.separator = separator;
  p.noReplyResult = noReply;
  p.errorResult = std::move(error);
  return p;
}

// Sent, never awaited, untrapped.
Row SentOnly(uint8_t command) {
  Row p;
  p.command = command;
  p.awaitsReply = false;
  return p;
}

constexpr auto kStrict = WaitForm::kStrict;
constexpr auto kFinalLook = WaitForm::kFinalLook;
using S = SecondWait;
constexpr char16_t kNoSeparator[] = u"";
constexpr char16_t kBlank[] = u" ";
const std::optional<std::u16string> kUntrapped;

// A read succeeds on its own command byte and then awaits the rest of 20 bytes.
std::vector<StatusRow> ReadRows(uint8_t command) {
  return {{{command}, u"1 ", 20}, {{0xA0}, u"2 ", 4}, {{0xA1}, u"3 ", 4}};
}
Row BlockRead(uint8_t command) {
  return Profile(command, kStrict, 3, ReadRows(command), {u"4 ", 20}, S::kStrictTimeoutText, kNoSeparator, u"0 ",
                 u"");
}
// A write succeeds on status AF, not on its own command byte, and reads once; its
// no-reply and error results have no blank.
Row BlockWrite(uint8_t command) {
  return Profile(command, kStrict, 4, {{{0xAF}, u"1 ", 0}, {{0xA0}, u"2 ", 0}, {{0xA1}, u"3 ", 0}}, {u"4 ", 0},
                 S::kNone, kNoSeparator, u"0", u"0");
}
std::vector<StatusRow> ValueRows(uint8_t command) {
  return {{{command}, u"1 ", 8}, {{0xA0}, u"2 ", 4}, {{0xA1}, u"3 ", 4}, {{0xA2}, u"4 ", 4}};
}

// The row of one member, with as many parameters as the list declares.
CommandProfile Counted(int arguments, Row row) {
  row.parameters.count = arguments;
  return std::move(row);
}

std::vector<CommandProfile> BuildTable() {
  return {
#define PLOVER_SKIP_OWN(member, dispid, parameters, result)
#define PLOVER_PROFILE_ROW(member, dispid, arguments, result, profile) \
  Counted(arguments, profile),
      PLOVER_MEMBERS(PLOVER_SKIP_OWN, PLOVER_PROFILE_ROW)
#undef PLOVER_PROFILE_ROW
#undef PLOVER_SKIP_OWN
  };
}

}  // namespace

const CommandProfile& ProfileOf(ReaderCommand command) {
  static const std::vector<CommandProfile> table = BuildTable();
  return table.at(static_cast<std::size_t>(command));
}

}  // namespace plover
