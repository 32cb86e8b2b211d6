/*
 * Takes the time, the zone's offset and its name from JavaScript and converts the first two to
 * ticks and seconds, with milliseconds since 1970 as the unit between the two sides.
 */
#include "host/web/browser_wall_clock.h"

#include <emscripten/emscripten.h>

#include <cmath>
#include <cstdlib>

// clang-format off
EM_JS(double, seeker_now_ms, (), { return Date.now(); });
// Date's offset is the browser's zone at that moment (west of UTC, in minutes).
EM_JS(double, seeker_zone_offset_minutes, (double utcMs), { return -new Date(utcMs).getTimezoneOffset(); });
// When Intl throws or has no name, the result is an empty string, still allocated, so the caller
// frees it in either case.
EM_JS(char*, seeker_zone_name, (), {
  let zone = '';
  try { zone = Intl.DateTimeFormat().resolvedOptions().timeZone || ''; } catch (e) {}
  const size = lengthBytesUTF8(zone) + 1;
  const out = _malloc(size);
  stringToUTF8(zone, out, size);
  return out;
});
// clang-format on

namespace seeker::web {

namespace {
constexpr std::int64_t kTicksPerMs = kTicksPerSecond / 1000;
}  // namespace

std::int64_t BrowserWallClock::UtcNowTicks() {
  return kUnixEpochTicks + static_cast<std::int64_t>(std::llround(seeker_now_ms())) * kTicksPerMs;
}

std::int64_t BrowserWallClock::UtcOffsetSeconds(std::int64_t utcTicks) {
  const double utcMs = static_cast<double>((utcTicks - kUnixEpochTicks) / kTicksPerMs);
  // The sign is already turned to east: Berlin in winter gives 60 minutes, so 3600 seconds.
  return static_cast<std::int64_t>(std::llround(seeker_zone_offset_minutes(utcMs))) * 60;
}

std::string BrowserZoneName() {
  char* name = seeker_zone_name();
  std::string zone(name);
  std::free(name);
  return zone;
}

}  // namespace seeker::web
