// Counts heap allocations on a sound player's per-frame path. This executable
// replaces the global allocation functions.

#include <gtest/gtest.h>

#include "audio/audio_fixture.h"
#include "support/allocation_counter.h"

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

  AllocationCounter::Start();
  Step(20);  // counts down and starts the main loop
  long allocations = AllocationCounter::Stop();
  EXPECT_TRUE(loopSource->IsPlaying());
  EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace seeker::testing
