#pragma once
// The wall clock from the C library's tz database: the TZ setting decides the
// device's zone. The system clock tells real time; the settable clock (headless
// runs and tests) tells a time that is set, and moves only when advanced, so that
// nothing depends on today's date or the machine's zone.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/kernel/clock.h"
#include "core/services/wall_clock.h"

namespace seeker {

/// Offset east of UTC, in seconds, of the zone that TZ names now, at a UTC moment.
std::int64_t ZoneOffsetSeconds(std::int64_t utcTicks);

class SystemWallClock : public IWallClock {
 public:
  std::int64_t UtcNowTicks() override;
  std::int64_t UtcOffsetSeconds(std::int64_t utcTicks) override { return ZoneOffsetSeconds(utcTicks); }
};

class SettableWallClock : public IWallClock {
 public:
  /// Starts at 2026-01-01 12:00:00 UTC in the zone "UTC".
  SettableWallClock();
  ~SettableWallClock() override;
  SettableWallClock(const SettableWallClock&) = delete;
  SettableWallClock& operator=(const SettableWallClock&) = delete;

  std::int64_t UtcNowTicks() override { return utcTicks_; }
  std::int64_t UtcOffsetSeconds(std::int64_t utcTicks) override { return ZoneOffsetSeconds(utcTicks); }

  /// Makes `zone` (a tz database name such as "Europe/Berlin") the device's zone
  /// for the whole process (TZ). False when the database has no such zone.
  bool SetZone(const std::string& zone);
  const std::string& Zone() const { return zone_; }
  /// Each setter below keeps the clock's date, in UTC and in its zone, within the years
  /// 1 to 9999 (what the calendar arithmetic and the stored moments hold): a time
  /// outside is refused, false, and the clock stays as it was.
  bool SetUtc(std::int64_t utcTicks);
  /// Sets the clock to a local wall-clock time of the current zone. A time that a
  /// daylight-saving change skips, or shows twice, resolves as the C library's mktime does.
  bool SetLocal(const CivilTime& local);
  /// Moves the clock on (negative: back).
  bool Advance(std::int64_t ticks);
  /// Whether the clock may show `utcTicks`: it and its local time lie in the years 1 to 9999.
  static bool Holds(std::int64_t utcTicks);

 private:
  std::int64_t utcTicks_;
  std::string zone_;
  std::optional<std::string> savedTz_;
};

/// "2026-03-29T01:59:30" (seconds optional); nothing when it is not such a date-time.
std::optional<CivilTime> ParseCivilTime(std::string_view text);

}  // namespace seeker
