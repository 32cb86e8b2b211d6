/*
 * Checks the scene's clocks and the random number generator. The clock tests write a time scale,
 * step the scene and read back what the frame ran with; the clocks and the last good scale carry
 * over from row to row, so the order of the rows matters. The generator tests use fixed seeds,
 * which makes every draw repeatable and lets them ask for exact bounds and full coverage. The last
 * test ties the scene's own generator to a known seed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "core/kernel/log.h"
#include "core/kernel/random.h"
#include "tests/core/recorder.h"

namespace seeker::testing {
namespace {

class TimeSteps : public SceneTest {};

TEST_F(TimeSteps, ScaledAndUnscaledStepsFollowTheTimeScale) {
  struct Row {
    float timeScale, step;
  };
  // The numbers are sums of powers of two, so float and double hold them exactly and plain
  // equality works. The scaled time ends at 0.25 + 0 + 0.25 + 0.5 = 1, the unscaled at 1.875.
  const Row rows[] = {{1, 0.25f}, {0, 0.5f}, {2, 0.125f}, {0.5f, 1}};
  Recorder& r = Spawn("R");
  // Starts at -1, a value no row expects, so a callback that never ran would show.
  float seenStep = -1, seenUnscaled = -1;
  r.onFrame = [&](Recorder& self) {
    seenStep = self.GetTime().deltaTime;
    seenUnscaled = self.GetTime().unscaledDeltaTime;
  };
  double time = 0, unscaled = 0;
  for (const Row& row : rows) {
    // Written before the step, because the new scale already applies to that same frame.
    scene.GetTime().timeScale = row.timeScale;
    Step(1, row.step);
    time += row.step * row.timeScale;
    unscaled += row.step;
    EXPECT_EQ(seenStep, row.step * row.timeScale) << "a step sees this frame's time, scale " << row.timeScale;
    EXPECT_EQ(seenUnscaled, row.step);
    EXPECT_EQ(scene.GetTime().time, time);
    EXPECT_EQ(scene.GetTime().unscaledTime, unscaled);
    // Follows the steps given to the scene, not the wall clock, and goes on while the scale is 0.
    EXPECT_EQ(scene.GetTime().realtime, unscaled);
  }
  EXPECT_EQ(scene.GetTime().frameCount, 4);
}

// A frame step or time scale that is no finite number >= 0 would carry into every
// timer of the scene: the step runs as 0, the scale goes back to the last good one,
// each told once, and the clocks stay finite.
TEST_F(TimeSteps, BadStepsAndScalesAreRefusedAndTheClocksStayFinite) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
  struct Row {
    const char* what;
    float timeScale, step;
    float wantScale, wantStep;  // what the frame ran with
  };
  // A refused scale falls back to that of the rows before it, 0.5, so the step is 0.25 * 0.5 =
  // 0.125. In the product row both factors are finite, but 2 * 3e38 is beyond the float maximum of
  // about 3.4e38: the step becomes 0 and the scale of 2 is kept.
  const Row rows[] = {
      {"a good frame", 0.5f, 0.25f, 0.5f, 0.125f},
      {"a negative step", 0.5f, -1, 0.5f, 0},
      {"an infinite step", 0.5f, inf, 0.5f, 0},
      {"a step that is not a number", 0.5f, nan, 0.5f, 0},
      {"a negative scale", -5, 0.25f, 0.5f, 0.125f},
      {"an infinite scale", inf, 0.25f, 0.5f, 0.125f},
      {"a scale that is not a number", nan, 0.25f, 0.5f, 0.125f},
      {"a product beyond the float range", 2, 3e38f, 2, 0},
      {"a stopped scale", 0, 0.25f, 0, 0},
  };
  Log::StartCapture();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Written straight into the field, past SetTimeScale, so the frame itself has to notice a bad
    // value.
    scene.GetTime().timeScale = row.timeScale;
    const double before = scene.GetTime().time;
    Step(1, row.step);
    EXPECT_EQ(scene.GetTime().timeScale, row.wantScale);
    EXPECT_EQ(scene.GetTime().deltaTime, row.wantStep);
    EXPECT_EQ(scene.GetTime().time, before + row.wantStep);
    EXPECT_TRUE(std::isfinite(scene.GetTime().unscaledTime));
  }
  std::vector<std::string> told;
  for (const LogLine& line : Log::TakeCaptured()) told.push_back(line.text);
  // Seven rows are refused but two lines come out: the infinite and not-a-number variants follow
  // one already told, and the overflowing product adds none.
  EXPECT_EQ(told, (std::vector<std::string>{
                      "Scene: a frame step of -1 seconds is refused (a step is a finite number, 0 or more); "
                      "the frame runs with 0",
                      "Scene: the time scale -5 is refused (a time scale is a finite number, 0 or more); it is 0.5 "
                      "again"}))
      << "each kind told once";

  // The setter refuses on the spot and leaves the 0 from the last row. Unlike the frames, it logs
  // each refused call, hence the two lines below.
  EXPECT_FALSE(scene.SetTimeScale(-5));
  EXPECT_FALSE(scene.SetTimeScale(nan));
  EXPECT_EQ(scene.GetTime().timeScale, 0);
  EXPECT_EQ(Log::TakeCaptured().size(), 2u);
  EXPECT_TRUE(scene.SetTimeScale(3));
  EXPECT_EQ(scene.GetTime().timeScale, 3);
  Log::StopCapture();
}

struct IntRange {
  int lo, hi;
};

class RandomIntRange : public ::testing::TestWithParam<IntRange> {};

TEST_P(RandomIntRange, IsHalfOpen) {
  const auto [lo, hi] = GetParam();
  Random random(7);
  std::set<int> seen;
  // The widest range has 40 values, so 5000 draws leave ample room for each to come up.
  for (int i = 0; i < 5000; ++i) {
    int v = random.Range(lo, hi);
    ASSERT_GE(v, lo);
    ASSERT_LT(v, hi) << "the upper bound is never drawn";
    seen.insert(v);
  }
  // For -3 to 3 that is 6 values, -3 up to 2.
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(hi - lo)) << "every other value is";
}

INSTANTIATE_TEST_SUITE_P(Ranges, RandomIntRange,
                         ::testing::Values(IntRange{0, 2}, IntRange{0, 5}, IntRange{-3, 3}, IntRange{7, 8},
                                           IntRange{100, 140}));

// Covers equal bounds as well as reversed ones; neither fails, both give the first argument.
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
  // Each starts at the opposite end, so the final checks pass only if both bounds were really
  // drawn.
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
  // Runs past draw 1640, so the top value is among the draws.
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
    // The result is dropped on purpose: c has to draw as often as a, so that the integers compared
    // stand at the same place in their sequences.
    c.Range(-1.0f, 1.0f);
  }
  EXPECT_TRUE(differs);

  // By now a has made 200 draws, so matching a fresh generator shows that no earlier state is
  // left.
  a.Seed(42);
  Random fresh(42);
  EXPECT_EQ(a.Range(0, 1 << 30), fresh.Range(0, 1 << 30)) << "reseeding restarts the sequence";
}

class SceneRandom : public SceneTest {};

TEST_F(SceneRandom, FollowsTheSceneSeed) {
  // A scene starts from seed 1, and nothing in the fixture's setup may draw from its generator
  // first, or the two sequences would be shifted.
  Random reference(1);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(scene.GetRandom().Range(0, 1 << 30), reference.Range(0, 1 << 30));
}

}  // namespace
}  // namespace seeker::testing
