/*
 * Converts between calendar fields and ticks by way of whole seconds and days counted from 1970.
 * Days are reckoned in 400-year eras of 146097 days, with years that start in March, so a leap day
 * comes last in its year.
 */
#include "core/kernel/clock.h"

namespace seeker {

// Howard Hinnant's days-from-civil algorithm.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // January and February belong to the year before: 2024-02-29 is counted in 2023.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

namespace {
// Rounds down where plain division rounds toward zero: one second before 1970 gives day -1,
// leaving second 86399 of that day.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
}  // namespace

std::int64_t TicksFromCivil(const CivilTime& t) {
  const std::int64_t days = DaysFromCivil(t.year, t.month, t.day);
  const std::int64_t seconds = days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
  return kUnixEpochTicks + seconds * kTicksPerSecond;
}

CivilTime CivilFromTicks(std::int64_t ticks) {
  // Fractions of a second are dropped here, since CivilTime has no field for them.
  const std::int64_t seconds = FloorDiv(ticks - kUnixEpochTicks, kTicksPerSecond);
  std::int64_t z = FloorDiv(seconds, 86400);
  const std::int64_t secOfDay = seconds - z * 86400;
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  CivilTime t;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2));
  t.hour = static_cast<int>(secOfDay / 3600);
  t.minute = static_cast<int>(secOfDay / 60 % 60);
  t.second = static_cast<int>(secOfDay % 60);
  return t;
}

}  // namespace seeker
