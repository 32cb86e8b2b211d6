/*
 * Checks number and clock text against tables of exact strings, and shortest number text also
 * against the standard library where that is available. The clock tests cover both the function
 * that returns a string and the one that rewrites an existing one. The number tests cover float
 * and double separately, because the same value needs different digits in each.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/kernel/format.h"

namespace seeker {
namespace {

struct Clock {
  int minutes, seconds;
  const char* text;
};

class MinutesSecondsFormat : public ::testing::TestWithParam<Clock> {};

TEST_P(MinutesSecondsFormat, PadsEachItemToTwoDigits) {
  const Clock& c = GetParam();
  EXPECT_EQ(MinutesSeconds(c.minutes, c.seconds), c.text);
  std::string label = "previous text that is longer";
  FormatMinutesSeconds(label, c.minutes, c.seconds);
  EXPECT_EQ(label, c.text) << "replaces what was there";
}

// Padding counts digits and not the sign, so -5 gives -05. Nothing is carried or cut: 3 minutes
// and 100 seconds stay 03:100.
INSTANTIATE_TEST_SUITE_P(Clocks, MinutesSecondsFormat,
                         ::testing::Values(Clock{2, 5, "02:05"}, Clock{0, 0, "00:00"}, Clock{10, 59, "10:59"},
                                           Clock{0, -5, "00:-05"}, Clock{-1, -30, "-01:-30"},
                                           Clock{125, 7, "125:07"}, Clock{3, 100, "03:100"},
                                           Clock{-125, 0, "-125:00"}));

TEST(Format, AppendKeepsWhatIsThere) {
  std::string s = "Time ";
  AppendTwoDigits(s, 7);
  s += " / ";
  AppendInt(s, -1234567890123);
  EXPECT_EQ(s, "Time 07 / -1234567890123");
}

struct Shortest {
  double value;
  const char* text;
};

class ShortestNumberText : public ::testing::TestWithParam<Shortest> {};

TEST_P(ShortestNumberText, HasTheFewestDigitsThatReadBackAndTheShorterForm) {
  EXPECT_EQ(ShortestText(GetParam().value), GetParam().text);
}

// The shorter of plain and exponent form wins: 1e-05 has 5 characters against 7 for 0.00001. On a
// tie the plain form stays, as with 0.001 against 1e-03. Negative zero keeps its sign.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ShortestNumberText,
    ::testing::Values(Shortest{0.0, "0"}, Shortest{-0.0, "-0"}, Shortest{1.0, "1"}, Shortest{-2.5, "-2.5"},
                      Shortest{100.0, "100"}, Shortest{123456.0, "123456"}, Shortest{0.1, "0.1"},
                      Shortest{0.001, "0.001"}, Shortest{1e-5, "1e-05"}, Shortest{1e20, "1e+20"},
                      Shortest{1.5e300, "1.5e+300"}, Shortest{0.1 + 0.2, "0.30000000000000004"},
                      Shortest{5e-324, "5e-324"}, Shortest{DBL_MAX, "1.7976931348623157e+308"},
                      Shortest{1e39, "1e+39"}, Shortest{std::numeric_limits<double>::infinity(), "inf"}));

TEST(ShortestNumberText, OfAFloatHasTheDigitsAFloatNeeds) {
  EXPECT_EQ(ShortestText(FLT_MAX), "3.4028235e+38");
  EXPECT_EQ(ShortestText(0.1f), "0.1");
  EXPECT_EQ(ShortestText(71696544.0f), "71696544") << "a whole number has its exact digits, not 71696540";
  // Widened to double, 0.1f is no longer the double nearest 0.1, so it takes 17 digits to read
  // back.
  EXPECT_EQ(ShortestText(static_cast<double>(0.1f)), "0.10000000149011612");
}

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
// Where the standard library has it, std::to_chars is the reference, over doubles spread across
// every exponent and floats of every exponent.
TEST(ShortestNumberText, AgreesWithTheStandardLibrary) {
  // The start value is fixed, so each run tests the same sequence and a failure can be repeated.
  std::uint64_t bits = 0x9E3779B97F4A7C15u;
  for (int i = 0; i < 20000; ++i) {
    // Unsigned overflow wraps modulo 2^64, which this step relies on.
    bits = bits * 6364136223846793005u + 1442695040888963407u;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    float f;
    const std::uint32_t fbits = static_cast<std::uint32_t>(bits >> 32);
    std::memcpy(&f, &fbits, sizeof f);
    char buf[64];
    // Arbitrary bit patterns include infinities and NaNs, which are left out of the comparison.
    if (std::isfinite(d)) {
      auto r = std::to_chars(buf, buf + sizeof buf, d);
      // to_chars writes no terminating zero, so the text ends at r.ptr.
      ASSERT_EQ(ShortestText(d), std::string(buf, r.ptr)) << "bits " << bits;
    }
    if (std::isfinite(f)) {
      auto r = std::to_chars(buf, buf + sizeof buf, f);
      ASSERT_EQ(ShortestText(f), std::string(buf, r.ptr)) << "bits " << fbits;
    }
  }
}
#endif

}  // namespace
}  // namespace seeker
