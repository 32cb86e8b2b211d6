#include "core/kernel/random.h"

#include <cmath>
#include <utility>

namespace seeker {

// The distributions are ours, not the standard library's: the engine's numbers are the same
// in every standard library, but each library turns them into a range its own way, and the
// same seed must give the same game on every platform. This is the multiply-and-reject
// method (Lemire), the one libstdc++ uses for a 64-bit engine, so earlier runs keep their numbers.
std::uint64_t Random::Below(std::uint64_t bound) {
  unsigned __int128 product = static_cast<unsigned __int128>(engine_()) * bound;
  auto low = static_cast<std::uint64_t>(product);
  if (low < bound) {
    const std::uint64_t threshold = (0 - bound) % bound;
    while (low < threshold) {
      product = static_cast<unsigned __int128>(engine_()) * bound;
      low = static_cast<std::uint64_t>(product);
    }
  }
  return static_cast<std::uint64_t>(product >> 64);
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const auto span = static_cast<std::uint64_t>(std::int64_t{maxExclusive} - minInclusive);
  return static_cast<int>(minInclusive + static_cast<std::int64_t>(Below(span)));
}

float Random::Range(float minInclusive, float maxInclusive) {
  if (maxInclusive < minInclusive) std::swap(minInclusive, maxInclusive);
  // 2^24 + 1 evenly spaced points including both ends.
  constexpr std::uint32_t kSteps = 1u << 24;
  float t = static_cast<float>(Below(std::uint64_t{kSteps} + 1)) / static_cast<float>(kSteps);
  // lerp, not min + (max - min) * t: that rounds past max for some ranges.
  return std::lerp(minInclusive, maxInclusive, t);
}

}  // namespace seeker
