/*
 * Compares TimeZone with known clock changes and then with the C library. The first tests use the
 * system's zone files to check offsets at chosen instants, the conversion of wall-clock times back
 * to UTC, and the refusal of bytes that are no zone file. Native builds also walk forty years in
 * nine zones and expect the C library's offset at each step.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "host/time_zone.h"

namespace seeker::testing {
namespace {

// Reads from the system's zone database, so a machine without it gives nullopt and the tests stop
// at their ASSERT_TRUE.
std::optional<TimeZone> Zone(const std::string& name) { return TimeZone::FromFile("/usr/share/zoneinfo/" + name); }

constexpr std::int64_t kHour = 3600;
// 2026-03-29 00:00 UTC and 2026-10-25 00:00 UTC: the days Europe changes its clocks.
constexpr std::int64_t kSpring2026 = 1774742400;
constexpr std::int64_t kAutumn2026 = 1792886400;

TEST(TimeZone, OffsetsChangeAtTheMomentsTheRulesSay) {
  const auto berlin = Zone("Europe/Berlin");
  ASSERT_TRUE(berlin);
  // Berlin switches at 01:00 UTC on both days, so each change is tested at the last second before
  // it and at the very second it happens.
  EXPECT_EQ(berlin->OffsetAt(kSpring2026 + kHour - 1), kHour) << "01:59:59 UTC is still winter time";
  EXPECT_EQ(berlin->OffsetAt(kSpring2026 + kHour), 2 * kHour);
  EXPECT_EQ(berlin->OffsetAt(kAutumn2026 + kHour - 1), 2 * kHour);
  EXPECT_EQ(berlin->OffsetAt(kAutumn2026 + kHour), kHour);
  // Southern summer: Sydney is at +11 in January and +10 in July.
  const auto sydney = Zone("Australia/Sydney");
  ASSERT_TRUE(sydney);
  EXPECT_EQ(sydney->OffsetAt(1767268800), 11 * kHour);  // 2026-01-01 12:00 UTC
  EXPECT_EQ(sydney->OffsetAt(1782907200), 10 * kHour);  // 2026-07-01 12:00 UTC
  const auto kolkata = Zone("Asia/Kolkata");
  ASSERT_TRUE(kolkata);
  // 5 hours and 1800 seconds, an offset that whole hours could not express.
  EXPECT_EQ(kolkata->OffsetAt(kSpring2026), 5 * kHour + 1800);
  // A default-made zone behaves as UTC.
  EXPECT_EQ(TimeZone().OffsetAt(kSpring2026), 0);
}

TEST(TimeZone, SkippedTimesTakeTheOffsetFromBeforeAndDoubledOnesTheirFirstShowing) {
  const auto berlin = Zone("Europe/Berlin");
  ASSERT_TRUE(berlin);
  // 02:30 on the spring day does not exist: read at +1, it is 01:30 UTC (03:30 on the wall).
  EXPECT_EQ(berlin->FromLocal(kSpring2026 + 2 * kHour + 1800), kSpring2026 + kHour + 1800);
  // 02:30 on the autumn day shows twice: first at +2 (00:30 UTC), then at +1.
  EXPECT_EQ(berlin->FromLocal(kAutumn2026 + 2 * kHour + 1800), kAutumn2026 + 1800);
  // Noon comes after the change and exists once: at +1 it is 11:00 UTC.
  EXPECT_EQ(berlin->FromLocal(kAutumn2026 + 12 * kHour), kAutumn2026 + 11 * kHour);
}

TEST(TimeZone, WhatIsNotATzifFileIsNoZone) {
  EXPECT_FALSE(TimeZone::FromBytes(""));
  EXPECT_FALSE(TimeZone::FromBytes("TZif2 but far too short"));
  EXPECT_FALSE(Zone("No/Such_Zone"));
}

#ifndef __EMSCRIPTEN__
// Natively the C library reads the same files: every hour of years around now agrees.
class TimeZoneAgreesWithTheCLibrary : public ::testing::TestWithParam<const char*> {};

TEST_P(TimeZoneAgreesWithTheCLibrary, EveryHour) {
  const auto zone = Zone(GetParam());
  ASSERT_TRUE(zone);
  const char* saved = std::getenv("TZ");
  // Copied because changing TZ may invalidate the pointer from getenv; after that, saved serves
  // only to tell whether the variable was set.
  const std::string restore = saved ? saved : "";
  ::setenv("TZ", (std::string(":") + GetParam()).c_str(), 1);
  ::tzset();
  int checked = 0;
  // Seven seconds more than an hour, so the samples drift across the minutes instead of always
  // hitting the full hour. That makes about 350000 checks per zone.
  for (std::int64_t t = 946684800; t < 2208988800; t += kHour + 7, ++checked) {  // 2000 to 2040
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm local{};
    ASSERT_TRUE(::localtime_r(&tt, &local));
    ASSERT_EQ(zone->OffsetAt(t), local.tm_gmtoff) << GetParam() << " at " << t;
  }
  if (saved) ::setenv("TZ", restore.c_str(), 1);
  else ::unsetenv("TZ");
  ::tzset();
  // Guards against a loop that ends early or barely runs and so proves nothing.
  EXPECT_GT(checked, 300000);
}

INSTANTIATE_TEST_SUITE_P(Zones, TimeZoneAgreesWithTheCLibrary,
                         ::testing::Values("Europe/Berlin", "America/New_York", "Australia/Sydney",
                                           "Asia/Tokyo", "America/Sao_Paulo", "Africa/Casablanca",
                                           "Pacific/Chatham", "America/Santiago", "Europe/Dublin"),
                         [](const auto& info) {
                           // Test names may not contain a slash, so "Europe/Berlin" becomes
                           // "Europe_Berlin".
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '/') c = '_';
                           return name;
                         });
#endif

}  // namespace
}  // namespace seeker::testing
