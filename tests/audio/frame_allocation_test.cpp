// Counts heap allocations on the per-frame paths of sound players and sources. This executable
// replaces the global allocation functions.

#include <gtest/gtest.h>

#include "audio/audio_fixture.h"
#include "host/audio_output.h"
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

TEST(SilentOutputFrames, PlayingSourcesAndFinishingOneShotsAllocateNothing) {
  Host host;
  auto out = CreateSilentAudioOutput();
  host.Provide<IAudioOutput>(out.get());
  Scene scene(host, 1);
  AudioClip loop("loop", 1.0f), shot("shot", 0.25f);
  auto& source = scene.CreateObject("Speaker").AddComponent<AudioSource>();
  source.SetClip(&loop);
  source.SetLoop(true);
  source.Play();
  source.PlayOneShot(shot);
  source.PlayOneShot(shot);
  scene.Frame(0.05f);  // warm-up

  AllocationCounter::Start();
  for (int i = 0; i < 20; ++i) {
    out->Advance(0.05f);
    scene.Frame(0.05f);
    source.SetVolume(1.0f - 0.02f * static_cast<float>(i));
  }
  long allocations = AllocationCounter::Stop();
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_TRUE(source.PlayingOneShots().empty());
  EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace seeker::testing
