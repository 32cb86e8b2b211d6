#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "core/kernel/clock.h"
#include "core/kernel/stored_moment.h"
#include "economy/rewarded_video_controller.h"
#include "economy/time_based_item.h"
#include "host/wall_clock.h"

namespace seeker::testing {
namespace {

constexpr std::int64_t kTwoTo62 = std::int64_t{1} << 62;

class StoredMomentRoundTrip : public ::testing::TestWithParam<std::int64_t> {};

TEST_P(StoredMomentRoundTrip, WritesTicksMinusTwoToThe63AndReadsThemBackBitForBit) {
  const std::int64_t utc = GetParam();
  const std::string text = EncodeStoredMoment(utc);
  // The stored number is the tick count with bit 63 set: ticks - 2^63 as a signed value.
  EXPECT_EQ(text, std::to_string(utc + std::numeric_limits<std::int64_t>::min()));
  auto decoded = DecodeStoredMoment(text);
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(decoded->local);
  EXPECT_EQ(decoded->ticks, utc);
  EXPECT_EQ(EncodeStoredMoment(decoded->ticks), text);
}

INSTANTIATE_TEST_SUITE_P(Moments, StoredMomentRoundTrip,
                         ::testing::Values(std::int64_t{0}, TicksFromCivil({2026, 3, 29, 0, 59, 30}) + 1234567,
                                           TicksFromCivil({1970, 1, 1, 0, 0, 0}), kMaxDateTimeTicks));

TEST(StoredMoment, PresentDayTextIsANegativeNineteenDigitNumber) {
  const std::string text = EncodeStoredMoment(TicksFromCivil({2026, 12, 24, 0, 0, 0}));
  EXPECT_EQ(text.front(), '-');
  EXPECT_EQ(text.size(), 20u);
}

TEST(StoredMoment, TicksWithinADayBelowTwoToThe62AreANegativeCountStoredPlusTwoToThe62) {
  const std::int64_t stored = (kTwoTo62 - 5) | std::numeric_limits<std::int64_t>::min();
  auto decoded = DecodeStoredMoment(std::to_string(stored));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->ticks, -5);
  EXPECT_EQ(EncodeStoredMoment(-5), std::to_string(stored));
}

TEST(StoredMoment, WithoutTheLocalBitTheTicksAreReadAsTheyAre) {
  auto decoded = DecodeStoredMoment("638000000000000000");
  ASSERT_TRUE(decoded);
  EXPECT_FALSE(decoded->local);
  EXPECT_EQ(decoded->ticks, 638000000000000000);
}

class BadStoredText : public ::testing::TestWithParam<const char*> {};

TEST_P(BadStoredText, IsNoMoment) {
  EXPECT_FALSE(DecodeStoredMoment(GetParam()));
  EXPECT_FALSE(ReadStoredMoment(nullptr, GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Texts, BadStoredText,
                         ::testing::Values("", "-", "abc", "12a", " 12", "12 ", "+12", "1.5", "0x10",
                                           "99999999999999999999", "-9223372036854775809", "--1"));

TEST(StoredMoment, MomentsOutsideTheRepresentableDatesAreNoMoment) {
  SettableWallClock clock;
  // Local bit with ticks past 9999-12-31, and a plain tick count past it.
  const std::int64_t late = (kMaxDateTimeTicks + 10 * kTicksPerDay) | std::numeric_limits<std::int64_t>::min();
  EXPECT_FALSE(ReadStoredMoment(&clock, std::to_string(late)));
  EXPECT_FALSE(ReadStoredMoment(&clock, std::to_string(kMaxDateTimeTicks + 1)));
  EXPECT_TRUE(ReadStoredMoment(&clock, std::to_string(kMaxDateTimeTicks)));
}

// A moment is read in the zone of the device: one that falls before 0001-01-01 there is
// no moment, whatever it was in UTC.
TEST(StoredMoment, MomentsBeforeTheFirstDayInTheDevicesZoneAreNoMoment) {
  SettableWallClock clock;
  const std::int64_t hour = 3600 * kTicksPerSecond;
  struct Case {
    const char* zone;
    std::int64_t utcTicks;
    bool moment;
  };
  for (const Case& c : {Case{"UTC", -5, false}, Case{"UTC", 0, true}, Case{"America/New_York", hour, false},
                        Case{"America/New_York", 6 * hour, true}, Case{"Asia/Tokyo", -hour, true}}) {
    ASSERT_TRUE(clock.SetZone(c.zone));
    const auto read = ReadStoredMoment(&clock, EncodeStoredMoment(c.utcTicks));
    EXPECT_EQ(read.has_value(), c.moment) << c.zone << " " << c.utcTicks;
    if (read) EXPECT_GE(read->ticks, 0);
  }
}

TEST(StoredMoment, ReadsBackInTheZoneOfTheDeviceNowWhateverZoneWroteIt) {
  SettableWallClock clock;
  ASSERT_TRUE(clock.SetZone("Europe/Berlin"));
  const std::int64_t utc = TicksFromCivil({2026, 7, 1, 10, 0, 0});
  const std::string text = EncodeStoredMoment(utc);
  EXPECT_EQ(ReadStoredMoment(&clock, text)->ticks, TicksFromCivil({2026, 7, 1, 12, 0, 0}));
  ASSERT_TRUE(clock.SetZone("America/New_York"));
  EXPECT_EQ(ReadStoredMoment(&clock, text)->ticks, TicksFromCivil({2026, 7, 1, 6, 0, 0}));
}

TEST(WallClock, LocalTimesAcrossADaylightSavingChange) {
  SettableWallClock clock;
  ASSERT_TRUE(clock.SetZone("Europe/Berlin"));
  clock.SetLocal({2026, 3, 29, 1, 59, 30});
  EXPECT_EQ(clock.UtcNowTicks(), TicksFromCivil({2026, 3, 29, 0, 59, 30}));
  clock.Advance(60 * kTicksPerSecond);
  // One minute later the clocks have gone forward an hour.
  EXPECT_EQ(LocalNow(&clock).ticks, TicksFromCivil({2026, 3, 29, 3, 0, 30}));
  EXPECT_FALSE(clock.SetZone("Not/AZone"));
  EXPECT_FALSE(clock.SetZone("../../etc/passwd"));
  EXPECT_EQ(clock.Zone(), "Europe/Berlin");
}

// Offsets are looked up at the whole second the moment falls in, before 1970 too: half a
// second before New York left summer time in October 1969 is still summer time.
TEST(WallClock, TheOffsetBefore1970IsThatOfTheSecondTheMomentFallsIn) {
  SettableWallClock clock;
  ASSERT_TRUE(clock.SetZone("America/New_York"));
  const std::int64_t change = TicksFromCivil({1969, 10, 26, 6, 0, 0});
  struct Case {
    std::int64_t ticks;
    std::int64_t offset;
  };
  for (const Case& c : {Case{change - kTicksPerSecond / 2, -4 * 3600}, Case{change - 1, -4 * 3600},
                        Case{change, -5 * 3600}, Case{change + kTicksPerSecond / 2, -5 * 3600}})
    EXPECT_EQ(ZoneOffsetSeconds(c.ticks), c.offset) << c.ticks - change;
}

// A zone is a name inside the zone database: one that steps out of it is refused, even
// where the file it would lead to is a zone.
TEST(WallClock, AZoneNameThatStepsOutOfTheDatabaseIsRefused) {
  SettableWallClock clock;
  for (const char* zone : {"../zoneinfo/Europe/Berlin", "Europe/../Europe/Berlin", "/usr/share/zoneinfo/UTC"})
    EXPECT_FALSE(clock.SetZone(zone)) << zone;
  EXPECT_EQ(clock.Zone(), "UTC");
  EXPECT_TRUE(clock.SetZone("Europe/Berlin"));
}

TEST(WallClock, ParsesDateTimesAndRefusesTheRest) {
  auto t = ParseCivilTime("2026-03-29T01:59:30");
  ASSERT_TRUE(t);
  EXPECT_EQ(TicksFromCivil(*t), TicksFromCivil({2026, 3, 29, 1, 59, 30}));
  EXPECT_TRUE(ParseCivilTime("2026-03-29T01:59"));
  for (const char* bad : {"2026-13-01T00:00", "2026-03-29 01:59:30", "2026-03-29T24:00", "yesterday", "",
                          "2027-02-29T00:00", "1900-02-29T00:00", "2026-04-31T00:00", "0000-01-01T00:00"})
    EXPECT_FALSE(ParseCivilTime(bad)) << bad;
  for (const char* leap : {"2028-02-29T00:00", "2000-02-29T00:00"}) EXPECT_TRUE(ParseCivilTime(leap)) << leap;
  const CivilTime back = CivilFromTicks(TicksFromCivil({1, 1, 1, 0, 0, 0}));
  EXPECT_EQ(back.year, 1);
  EXPECT_EQ(TicksFromCivil({1, 1, 1, 0, 0, 0}), 0);
}

struct TimeCase {
  float seconds;
  const char* text;
};
class SecondsToTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(SecondsToTime, SwitchesToHoursOnlyAboveAnHour) {
  EXPECT_EQ(RewardedVideoController::SecondsToTime(GetParam().seconds), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Examples, SecondsToTime,
                         ::testing::Values(TimeCase{3600, "60m:00s"}, TimeCase{3600.5f, "1h:00m"},
                                           TimeCase{5400, "1h:30m"}, TimeCase{59.9f, "0m:59s"},
                                           TimeCase{90061, "25h:01m"}, TimeCase{-5, "0m:-05s"},
                                           TimeCase{3599, "59m:59s"}, TimeCase{7200, "2h:00m"},
                                           TimeCase{1e30f, "596523h:12m"}));

// The clock's setters keep its date within the years 1 to 9999 in UTC and in its zone
// (a move past them once overflowed the ticks); a refused one leaves the clock as it was.
TEST(WallClock, SettersKeepTheDateWithinTheYearsOneTo9999) {
  SettableWallClock clock;
  ASSERT_TRUE(clock.SetZone("America/New_York"));
  const std::int64_t start = clock.UtcNowTicks();
  EXPECT_FALSE(clock.Advance(std::numeric_limits<std::int64_t>::max()));
  EXPECT_FALSE(clock.Advance(std::numeric_limits<std::int64_t>::min()));
  EXPECT_FALSE(clock.Advance(kMaxDateTimeTicks));
  EXPECT_FALSE(clock.SetUtc(-1));
  EXPECT_FALSE(clock.SetUtc(kMaxDateTimeTicks + 1));
  EXPECT_FALSE(clock.SetLocal({9999, 12, 31, 20, 0, 0})) << "in UTC that is the year 10000";
  EXPECT_EQ(clock.UtcNowTicks(), start);
  EXPECT_TRUE(clock.SetLocal({9999, 12, 31, 18, 0, 0}));
  EXPECT_FALSE(clock.Advance(6 * 3600 * kTicksPerSecond));
  ASSERT_TRUE(clock.SetZone("UTC"));
  EXPECT_TRUE(clock.SetUtc(0));
  EXPECT_FALSE(clock.Advance(-1));
  EXPECT_TRUE(clock.SetUtc(kMaxDateTimeTicks));
}

}  // namespace
}  // namespace seeker::testing

namespace seeker::testing {
namespace {

TEST(StoredMoment, EveryLocalValueReadsBackToTheSameTextBitForBit) {
  std::uint64_t state = 0x243f6a8885a308d3ull;
  for (int i = 0; i < 100000; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // Bit 63 set, bit 62 clear: the local kind, as the game writes it.
    const std::uint64_t bits = (state & ((std::uint64_t{1} << 62) - 1)) | (std::uint64_t{1} << 63);
    const std::string text = std::to_string(static_cast<std::int64_t>(bits));
    auto decoded = DecodeStoredMoment(text);
    ASSERT_TRUE(decoded) << text;
    ASSERT_EQ(EncodeStoredMoment(decoded->ticks), text);
  }
}

}  // namespace
}  // namespace seeker::testing
