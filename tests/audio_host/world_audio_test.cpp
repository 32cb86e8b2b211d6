/*
 * Steps a world frame by frame and checks how its sounds keep time with the scene. The fixture
 * builds a fresh world for each test, and a half-second clip is played through sources added to
 * its scene. Results are read from the source, from the output's live voices, or from a probe that
 * samples the source during its own frame step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/lib/registry.h"
#include "core/components/audio_source.h"
#include "host/audio_output.h"
#include "host/world.h"

namespace seeker {
namespace {

// Records, in each of its frame steps, whether a source plays.
class PlayingProbe : public Component {
 public:
  static const ComponentType& StaticType() {
    static const ComponentType type = ComponentType::Builder<PlayingProbe>("PlayingProbe").Build();
    return type;
  }
  const ComponentType& GetType() const override { return StaticType(); }
  void OnFrame() override { seen.push_back(source->IsPlayingAnything()); }

  AudioSource* source = nullptr;
  std::vector<bool> seen;
};

class WorldAudio : public ::testing::Test {
 protected:
  AudioSource& NewSource() {
    return world.GetScene().CreateObject("Speaker").AddComponent<AudioSource>();
  }

  World world{GameRegistry(), WorldOptions{}};
  AudioClip chime{"chime", 0.5f};
};

TEST_F(WorldAudio, ProvidesTheSilentOutputByDefault) {
  EXPECT_EQ(world.GetHost().Find<IAudioOutput>(), &world.Audio());
  NewSource().PlayOneShot(chime);
  EXPECT_EQ(LiveVoices(world.Audio()).size(), 1u);
}

TEST_F(WorldAudio, EachFrameAdvancesTheSoundsBeforeTheComponentsRun) {
  AudioSource& source = NewSource();
  auto& probe = world.GetScene().CreateObject("Probe").AddComponent<PlayingProbe>();
  probe.source = &source;
  source.PlayOneShot(chime);
  // The first frame leaves 0.25 s of the clip, so the probe records true; the second uses up the
  // rest before OnFrame runs, so it records false. Were components stepped first, both entries
  // would be true.
  world.Frame(0.25f);
  world.Frame(0.25f);
  EXPECT_EQ(probe.seen, (std::vector<bool>{true, false}));
}

TEST_F(WorldAudio, SoundsKeepPlayingOutWhileTheGameIsPaused) {
  AudioSource& source = NewSource();
  // Scaled time stands still here, so the clip can only end if sounds advance by the unscaled
  // frame length.
  world.GetScene().GetTime().timeScale = 0;
  source.PlayOneShot(chime);
  world.Frame(0.5f);
  EXPECT_FALSE(source.IsPlayingAnything());
}

TEST_F(WorldAudio, ARestartStopsTheOldScenesVoices) {
  AudioSource& source = NewSource();
  source.SetClip(&chime);
  // A looping voice does not run out by itself, so an empty list afterwards must come from the
  // reload.
  source.loop = true;
  source.Play();
  world.Reload();
  EXPECT_TRUE(LiveVoices(world.Audio()).empty());
}

}  // namespace
}  // namespace seeker
