#include "command_runner.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "card_parameters.h"
#include "command_frame.h"
#include "error_trap.h"
#include "text/runtime_error.h"

namespace plover {
namespace {

// Strict form: true once `needed` bytes are waiting; false as soon as more than
// `limitMs` have passed since the wait began.
bool WaitStrict(SerialLink& link, int needed, uint32_t limitMs) {
  const uint32_t start = link.clock.NowMs();
  uint32_t elapsed = 0;
  for (;;) {
    if (link.port.InBufferCount() >= needed) return true;
    link.pump.Idle(limitMs - elapsed + 1);  // wake at the latest once the limit is passed
    link.pump.DispatchPending();
    elapsed = link.clock.NowMs() - start;  // unsigned: right across the counter's wrap
    if (elapsed > limitMs) return false;
  }
}

enum class PollOrder { kDispatchThenClock, kClockThenDispatch };

// Final-look form: leaves once `needed` bytes are waiting or at least `limitMs` have
// passed; the caller looks at the buffer afterwards.
void WaitFinalLook(SerialLink& link, int needed, uint32_t limitMs, PollOrder order) {
  const uint32_t start = link.clock.NowMs();
  uint32_t elapsed = 0;
  while (link.port.InBufferCount() < needed && elapsed < limitMs) {
    link.pump.Idle(limitMs - elapsed);
    if (order == PollOrder::kDispatchThenClock) {
      link.pump.DispatchPending();
      elapsed = link.clock.NowMs() - start;
    } else {
      elapsed = link.clock.NowMs() - start;
      link.pump.DispatchPending();
    }
  }
}

bool FirstWait(SerialLink& link, const CommandProfile& profile) {
  if (profile.firstWait == WaitForm::kStrict)
    return WaitStrict(link, profile.firstThreshold, profile.firstLimit);
  WaitFinalLook(link, profile.firstThreshold, profile.firstLimit, PollOrder::kDispatchThenClock);
  return link.port.InBufferCount() >= kFinalLookMinimumBytes;
}

struct Classification {
  std::u16string code;
  int expectedLength;
};

Classification Classify(const CommandProfile& profile, const Bytes& chunk) {
  for (const StatusRow& row : profile.statusRows) {
    // Testing a byte that was not received is a failure of the method, whatever the
    // header says.
    if (2 + row.status.size() > chunk.size()) rt::Raise(rt::kSubscriptOutOfRange);
    if (IsWellHeaded(chunk) && std::equal(row.status.begin(), row.status.end(), chunk.begin() + 2))
      return {row.code, row.expectedLength};
  }
  return {profile.otherRow.code, profile.otherRow.expectedLength};
}

}  // namespace

std::u16string RunCommand(SerialLink& link, const CommandProfile& profile) {
  link.port.Output(BuildFrame(profile.command, profile.data));
  if (!profile.awaitsReply) return {};
  if (!FirstWait(link, profile)) return profile.noReplyResult;

  const Bytes chunk = link.port.Input();
  std::u16string hex = ReplyHex(chunk);
  Classification result = Classify(profile, chunk);
  std::u16string timeOutText;

  const int remaining = result.expectedLength - static_cast<int>(chunk.size());
  switch (profile.secondWait) {
    case SecondWait::kNone:
      break;
    case SecondWait::kStrictTimeoutText:
    case SecondWait::kStrictTimeoutZero:
      if (!WaitStrict(link, remaining, kStrictSecondLimitMs)) {
        if (profile.secondWait == SecondWait::kStrictTimeoutText)
          timeOutText = kSecondWaitTimedOut;
        else
          result.code = kNoReplyCode;
      }
      hex += ReplyHex(link.port.Input());
      break;
    case SecondWait::kFinalLook:
      WaitFinalLook(link, remaining, kFinalLookSecondLimitMs, PollOrder::kClockThenDispatch);
      if (static_cast<int>(chunk.size()) < result.expectedLength) hex += ReplyHex(link.port.Input());
      break;
  }
  return result.code + profile.separator + timeOutText + hex;
}

std::u16string RunCommand(const CommandContext& context, const CommandProfile& profile,
                          const std::vector<std::u16string>& arguments) {
  const Parameters& parameters = profile.parameters;
  if (parameters.byteFirst) (void)ByteOf(arguments.at(static_cast<std::size_t>(*parameters.byteFirst)));
  Bytes amount;
  if (parameters.amount) {
    const std::optional<Bytes> read =
        AmountBytes(context.messageBox, arguments.at(static_cast<std::size_t>(*parameters.amount)));
    if (!read) return parameters.amountRefused;
    amount = *read;
  }
  CommandProfile call = profile;
  const auto exchange = [&] {
    call.data = FrameData(context.codePage, parameters, arguments, amount);
    if (call.unansweredShowsFrame) call.noReplyResult += FrameTrace(BuildFrame(call.command, call.data));
    return RunCommand(context.link, call);
  };
  if (!profile.errorResult) return exchange();
  return RunTrapped(context.messageBox, *profile.errorResult, exchange);
}

}  // namespace plover
