// Counts heap allocations on a sound player's per-frame path. This executable
// replaces the global allocation functions.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "audio/audio_fixture.h"

// GCC pairs the inlined malloc with a sized delete and warns; both sides are malloc/free here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace seeker::testing {
namespace {

class FrameAllocations : public AudioTest {};

TEST_F(FrameAllocations, DelayedLoopCountdownAndStartAllocateNothing) {
  StandardSounds();
  auto& player = MakePlayer<AudioPlayer2>();
  player.PlayLoopSound(wind, 0, "gust");
  player.PlayLoopSound(radar, 10, "");
  output.voices.reserve(16);
  Step(2);  // warm-up

  allocations = 0;
  counting = true;
  Step(20);  // counts down and starts the main loop
  counting = false;
  EXPECT_TRUE(loopSource->IsPlaying());
  EXPECT_EQ(allocations.load(), 0);
}

}  // namespace
}  // namespace seeker::testing
