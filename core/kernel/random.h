#pragma once
// The one seedable random generator of a run.

#include <cstdint>
#include <random>

namespace seeker {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : engine_(seed) {}
  void Seed(std::uint64_t seed) { engine_.seed(seed); }
  /// Uniform over [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  /// Uniform over [minInclusive, maxInclusive]; both bounds can be drawn.
  float Range(float minInclusive, float maxInclusive);
  /// Uniform over [0, 1].
  float Value() { return Range(0.0f, 1.0f); }

 private:
  /// Uniform over [0, bound); bound >= 1.
  std::uint64_t Below(std::uint64_t bound);

  std::mt19937_64 engine_;
};

}  // namespace seeker
