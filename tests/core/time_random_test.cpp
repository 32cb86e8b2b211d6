#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/kernel/random.h"
#include "tests/core/recorder.h"

namespace seeker::testing {
namespace {

class TimeSteps : public SceneTest {};

TEST_F(TimeSteps, ScaledAndUnscaledStepsFollowTheTimeScale) {
  struct Row {
    float timeScale, step;
  };
  const Row rows[] = {{1, 0.25f}, {0, 0.5f}, {2, 0.125f}, {0.5f, 1}};
  Recorder& r = Spawn("R");
  float seenStep = -1, seenUnscaled = -1;
  r.onFrame = [&](Recorder& self) {
    seenStep = self.GetTime().deltaTime;
    seenUnscaled = self.GetTime().unscaledDeltaTime;
  };
  double time = 0, unscaled = 0;
  for (const Row& row : rows) {
    scene.GetTime().timeScale = row.timeScale;
    Step(1, row.step);
    time += row.step * row.timeScale;
    unscaled += row.step;
    EXPECT_EQ(seenStep, row.step * row.timeScale) << "a step sees this frame's time, scale " << row.timeScale;
    EXPECT_EQ(seenUnscaled, row.step);
    EXPECT_EQ(scene.GetTime().time, time);
    EXPECT_EQ(scene.GetTime().unscaledTime, unscaled);
    EXPECT_EQ(scene.GetTime().realtime, unscaled);
  }
  EXPECT_EQ(scene.GetTime().frameCount, 4);
}

struct IntRange {
  int lo, hi;
};

class RandomIntRange : public ::testing::TestWithParam<IntRange> {};

TEST_P(RandomIntRange, IsHalfOpen) {
  const auto [lo, hi] = GetParam();
  Random random(7);
  std::set<int> seen;
  for (int i = 0; i < 5000; ++i) {
    int v = random.Range(lo, hi);
    ASSERT_GE(v, lo);
    ASSERT_LT(v, hi) << "the upper bound is never drawn";
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(hi - lo)) << "every other value is";
}

INSTANTIATE_TEST_SUITE_P(Ranges, RandomIntRange,
                         ::testing::Values(IntRange{0, 2}, IntRange{0, 5}, IntRange{-3, 3}, IntRange{7, 8},
                                           IntRange{100, 140}));

TEST(Random, EmptyIntRangeGivesItsLowerBound) {
  Random random(1);
  EXPECT_EQ(random.Range(4, 4), 4);
  EXPECT_EQ(random.Range(4, 2), 4);
}

TEST(Random, FloatRangeIsClosed) {
  // A range three floats wide: every draw is one of them, and both ends come up.
  const float lo = 1.0f;
  const float hi = std::nextafter(std::nextafter(lo, 2.0f), 2.0f);
  Random random(3);
  float min = hi, max = lo;
  for (int i = 0; i < 1000; ++i) {
    float v = random.Range(lo, hi);
    ASSERT_GE(v, lo);
    ASSERT_LE(v, hi);
    min = std::min(min, v);
    max = std::max(max, v);
  }
  EXPECT_EQ(min, lo);
  EXPECT_EQ(max, hi);
  EXPECT_EQ(random.Range(2.5f, 2.5f), 2.5f);
}

TEST(Random, FloatRangeTopDrawIsExactlyTheUpperBound) {
  // Seed 19592 draws the top of this range at draw 1640; min + (max - min) * 1
  // rounds past max here.
  const float lo = -413.341248f, hi = 767.447998f;
  Random random(19592);
  float max = lo;
  for (int i = 0; i < 2000; ++i) {
    float v = random.Range(lo, hi);
    ASSERT_GE(v, lo);
    ASSERT_LE(v, hi) << "draw " << i;
    max = std::max(max, v);
  }
  EXPECT_EQ(max, hi);
}

TEST(Random, SameSeedSameSequence) {
  Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    int ia = a.Range(0, 1000);
    float fa = a.Range(-1.0f, 1.0f);
    EXPECT_EQ(ia, b.Range(0, 1000));
    EXPECT_EQ(fa, b.Range(-1.0f, 1.0f));
    differs |= ia != c.Range(0, 1000);
    c.Range(-1.0f, 1.0f);
  }
  EXPECT_TRUE(differs);

  a.Seed(42);
  Random fresh(42);
  EXPECT_EQ(a.Range(0, 1 << 30), fresh.Range(0, 1 << 30)) << "reseeding restarts the sequence";
}

// The same seed gives the same game on every platform and standard library: these are the
// numbers of seed 1, wherever the test runs.
TEST(Random, SeedOneGivesTheSameNumbersEverywhere) {
  Random random(1);
  const int ints[] = {133872, 136402, 451212, 21019, 350894, 911357};
  for (int expected : ints) EXPECT_EQ(random.Range(-5, 1000000), expected);
  const float floats[] = {0.3537606f, -1.62787485f, 0.849235892f, 1.17615592f};
  for (float expected : floats) EXPECT_EQ(random.Range(-2.0f, 3.0f), expected);
}

class SceneRandom : public SceneTest {};

TEST_F(SceneRandom, FollowsTheSceneSeed) {
  Random reference(1);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(scene.GetRandom().Range(0, 1 << 30), reference.Range(0, 1 << 30));
}

}  // namespace
}  // namespace seeker::testing
