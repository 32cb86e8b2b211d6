#pragma once
// The host's wall clock, a service: "now" and the device zone's offset from UTC at
// any moment (daylight-saving changes included).

#include <cstdint>

#include "core/kernel/clock.h"

namespace seeker {

/// The host's wall clock. The device's zone decides the offsets.
class IWallClock {
 public:
  virtual ~IWallClock() = default;
  /// Now, in UTC ticks.
  virtual std::int64_t UtcNowTicks() = 0;
  /// Seconds east of UTC of the device's zone at the UTC moment `utcTicks`.
  virtual std::int64_t UtcOffsetSeconds(std::int64_t utcTicks) = 0;
};

/// The local time of a UTC moment in the clock's zone.
LocalDateTime ToLocal(IWallClock& clock, std::int64_t utcTicks);
/// Now as a local date-time; without a clock, UTC now with no offset.
LocalDateTime LocalNow(IWallClock* clock);

}  // namespace seeker
