/*
 * Shifts UTC ticks by the zone's offset at that same moment; without a clock, system microseconds,
 * ten ticks each, serve as both local and UTC time.
 */
#include "core/services/wall_clock.h"

#include <chrono>

namespace seeker {

LocalDateTime ToLocal(IWallClock& clock, std::int64_t utcTicks) {
  return {utcTicks + clock.UtcOffsetSeconds(utcTicks) * kTicksPerSecond, utcTicks};
}

LocalDateTime LocalNow(IWallClock* clock) {
  if (clock) return ToLocal(*clock, clock->UtcNowTicks());
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  const std::int64_t utc = kUnixEpochTicks + std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count() * 10;
  return {utc, utc};
}

}  // namespace seeker
