#include "core/kernel/random.h"

#include <cmath>

namespace seeker {

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  std::uniform_int_distribution<std::int64_t> d(minInclusive, std::int64_t{maxExclusive} - 1);
  return static_cast<int>(d(engine_));
}

float Random::Range(float minInclusive, float maxInclusive) {
  if (maxInclusive < minInclusive) std::swap(minInclusive, maxInclusive);
  // 2^24 + 1 evenly spaced points including both ends.
  constexpr std::uint32_t kSteps = 1u << 24;
  std::uniform_int_distribution<std::uint32_t> d(0, kSteps);
  float t = static_cast<float>(d(engine_)) / static_cast<float>(kSteps);
  // lerp, not min + (max - min) * t: that rounds past max for some ranges.
  return std::lerp(minInclusive, maxInclusive, t);
}

}  // namespace seeker
