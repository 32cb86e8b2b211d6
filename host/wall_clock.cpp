/*
 * Converts between UTC ticks and local time through the C library, whose zone is the process-wide
 * TZ variable. The settable clock saves TZ when built, replaces it through SetZone and puts it
 * back when destroyed, so two of them alive at once share one zone. SetLocal and Advance both end
 * in SetUtc, which checks the range before it stores. ParseCivilTime stands apart and checks
 * digits and calendar by itself.
 */
#include "host/wall_clock.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace seeker {

namespace {
// Rounds down, where plain division rounds toward zero: half a second before 1970 gives 0 - 1 =
// -1. Exactly one second before has no remainder and stays -1.
std::int64_t FloorSeconds(std::int64_t utcTicks) {
  const std::int64_t t = utcTicks - kUnixEpochTicks;
  return t / kTicksPerSecond - ((t % kTicksPerSecond != 0) && t < 0);
}

void ApplyTz(const std::optional<std::string>& tz) {
  if (tz) ::setenv("TZ", tz->c_str(), 1);
  else ::unsetenv("TZ");
  ::tzset();
}

bool ZoneExists(const std::string& zone) {
  // These two pass without a look at the database, so the constructor's SetZone("UTC") succeeds on
  // a machine that has none.
  if (zone == "UTC" || zone == "GMT") return true;
  // Joined to the folder below, an absolute name would replace it instead of extending it.
  if (zone.empty() || zone.find("..") != std::string::npos || zone.front() == '/') return false;
  const char* dir = std::getenv("TZDIR");
  const std::filesystem::path file = std::filesystem::path(dir ? dir : "/usr/share/zoneinfo") / zone;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  // The database's folder holds tables too (zone.tab, tzdata.zi): a zone is a TZif file.
  char magic[4] = {};
  std::ifstream in(file, std::ios::binary);
  return in.read(magic, sizeof magic) && std::string_view(magic, sizeof magic) == "TZif";
}
}  // namespace

std::int64_t ZoneOffsetSeconds(std::int64_t utcTicks) {
  const std::time_t t = static_cast<std::time_t>(FloorSeconds(utcTicks));
  std::tm local{};
  if (!::localtime_r(&t, &local)) return 0;
  return local.tm_gmtoff;
}

std::int64_t SystemWallClock::UtcNowTicks() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return kUnixEpochTicks + std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count() * 10;
}

SettableWallClock::SettableWallClock() : utcTicks_(TicksFromCivil({2026, 1, 1, 12, 0, 0})) {
  // TZ must be read before SetZone overwrites it; when it was not set, savedTz_ stays empty and
  // the destructor unsets it again.
  if (const char* tz = std::getenv("TZ")) savedTz_ = tz;
  SetZone("UTC");
}

SettableWallClock::~SettableWallClock() { ApplyTz(savedTz_); }

bool SettableWallClock::SetZone(const std::string& zone) {
  if (!ZoneExists(zone)) return false;
  zone_ = zone;
  // A leading ":" makes the C library read the zone from the database, never as a rule text.
  ApplyTz(":" + zone);
  return true;
}

bool SettableWallClock::Holds(std::int64_t utcTicks) {
  if (utcTicks < 0 || utcTicks > kMaxDateTimeTicks) return false;
  // The offset can carry the local time past an end that UTC respects: at tick 0, a zone west of
  // UTC gives a negative local time, so the moment is refused.
  const std::int64_t local = utcTicks + ZoneOffsetSeconds(utcTicks) * kTicksPerSecond;
  return local >= 0 && local <= kMaxDateTimeTicks;
}

bool SettableWallClock::SetUtc(std::int64_t utcTicks) {
  if (!Holds(utcTicks)) return false;
  utcTicks_ = utcTicks;
  return true;
}

bool SettableWallClock::Advance(std::int64_t ticks) {
  std::int64_t to = 0;
  // A sum that overflows is refused before SetUtc is reached, so the clock stays put.
  return !__builtin_add_overflow(utcTicks_, ticks, &to) && SetUtc(to);
}

bool SettableWallClock::SetLocal(const CivilTime& local) {
  std::tm tm{};
  tm.tm_year = local.year - 1900;
  tm.tm_mon = local.month - 1;
  tm.tm_mday = local.day;
  tm.tm_hour = local.hour;
  tm.tm_min = local.minute;
  tm.tm_sec = local.second;
  // A negative value leaves it to mktime to find out whether daylight saving applies.
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  // -1 is also one second before 1970 in a zone at UTC; any other refusal is a far date.
  if (t == static_cast<std::time_t>(-1) && tm.tm_year != 69) return false;
  const std::int64_t seconds = static_cast<std::int64_t>(t);
  // The range is tested in seconds, before the multiplication below could overflow.
  if (seconds < -kUnixEpochTicks / kTicksPerSecond || seconds > (kMaxDateTimeTicks - kUnixEpochTicks) / kTicksPerSecond)
    return false;
  return SetUtc(kUnixEpochTicks + seconds * kTicksPerSecond);
}

std::optional<CivilTime> ParseCivilTime(std::string_view s) {
  auto num = [&](std::size_t at, std::size_t n, int& out) {
    if (at + n > s.size()) return false;
    out = 0;
    for (std::size_t i = at; i < at + n; ++i) {
      if (s[i] < '0' || s[i] > '9') return false;
      out = out * 10 + (s[i] - '0');
    }
    return true;
  };
  CivilTime t;
  // The length is settled first, so the fixed positions read below exist.
  if (s.size() != 16 && s.size() != 19) return std::nullopt;
  if (!num(0, 4, t.year) || s[4] != '-' || !num(5, 2, t.month) || s[7] != '-' || !num(8, 2, t.day) ||
      s[10] != 'T' || !num(11, 2, t.hour) || s[13] != ':' || !num(14, 2, t.minute))
    return std::nullopt;
  if (s.size() == 19 && (s[16] != ':' || !num(17, 2, t.second))) return std::nullopt;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.hour > 23 || t.minute > 59 || t.second > 59)
    return std::nullopt;
  // 2024 and 2000 are leap years, 1900 is not; in a leap February the limit below becomes 28 + 1 =
  // 29.
  const bool leap = t.year % 4 == 0 && (t.year % 100 != 0 || t.year % 400 == 0);
  if (t.day > kDays[t.month - 1] + (t.month == 2 && leap)) return std::nullopt;
  return t;
}

}  // namespace seeker
