// A headless world's wall clock moves on with the frames' time, and stays within the dates
// a clock can show whatever a frame's time is: a frame of 3e38 seconds, or an infinite
// one, once wrapped the tick count round (undefined behaviour).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "app/lib/registry.h"
#include "core/kernel/clock.h"
#include "host/world.h"

namespace seeker {
namespace {

struct FrameCase {
  const char* name;
  float seconds;
  std::int64_t expected;  // ticks after the frame; -1: where the clock started
};

constexpr std::int64_t kStart = -1;
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(WorldClock, AFrameMovesTheClockOnByItsTimeWithinTheDatesAClockCanShow) {
  const FrameCase cases[] = {
      {"a sixtieth of a second", 1.0f / 60, kStart},
      {"3e38 seconds", 3e38f, kMaxDateTimeTicks},
      {"infinite", kInf, kMaxDateTimeTicks},
      {"3e38 seconds back", -3e38f, 0},
      {"infinitely back", -kInf, 0},
      {"no number", std::nanf(""), kStart},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    World world(GameRegistry(), WorldOptions{});
    const std::int64_t start = world.Clock()->UtcNowTicks();
    world.Frame(c.seconds);
    const std::int64_t want =
        c.expected != kStart ? c.expected
                             : start + (c.seconds == c.seconds ? std::llround(double{c.seconds} * kTicksPerSecond) : 0);
    EXPECT_EQ(world.Clock()->UtcNowTicks(), want);
    // At either end, the next frame stays there.
    world.Frame(c.seconds);
    if (c.expected != kStart) {
      EXPECT_EQ(world.Clock()->UtcNowTicks(), c.expected);
    }
  }
}

}  // namespace
}  // namespace seeker
