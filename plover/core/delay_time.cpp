#include "delay_time.h"

namespace plover {

void DelayTime(serial::Clock& clock, serial::MessagePump& pump, int32_t num) {
  if (num <= 0) return;
  const uint32_t limit = static_cast<uint32_t>(num);
  const uint32_t start = clock.NowMs();
  uint32_t elapsed = 0;  // unsigned difference: right across the counter's wrap
  while (elapsed < limit) {
    pump.Idle(limit - elapsed);
    elapsed = clock.NowMs() - start;
    pump.DispatchPending();
  }
}

}  // namespace plover
