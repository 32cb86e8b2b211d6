#pragma once
// The local wall clock: dates and times as ticks of 100 ns since 0001-01-01
// 00:00:00 (proleptic Gregorian), as the device shows them, and calendar arithmetic.
// The host's clock that tells "now" is a service (core/services/wall_clock.h).

#include <cstdint>

namespace seeker {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
/// 9999-12-31 23:59:59.9999999, the last representable moment.
constexpr std::int64_t kMaxDateTimeTicks = 3'155'378'975'999'999'999;
/// 1970-01-01 00:00:00.
constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;

/// A moment as the device shows it: its local wall-clock ticks, and the UTC
/// ticks it stands for. Compared and subtracted by the local ticks.
struct LocalDateTime {
  std::int64_t ticks = 0;
  std::int64_t utcTicks = 0;
  friend bool operator==(const LocalDateTime& a, const LocalDateTime& b) { return a.ticks == b.ticks; }
};

struct CivilTime {
  int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
/// Ticks of a calendar date and time (no range check beyond the arithmetic).
std::int64_t TicksFromCivil(const CivilTime& t);

/// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d);
CivilTime CivilFromTicks(std::int64_t ticks);

}  // namespace seeker
