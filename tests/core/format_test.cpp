#include <gtest/gtest.h>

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

}  // namespace
}  // namespace seeker
