/*
 * Checks where SoundPlayer differs from the other players: each PlaySound makes a scene object
 * named after the clip, with a source of its own, that disappears once the clip's length has
 * passed. The player's own one-shot source stays unused, so settings made on the player do not
 * reach these objects. Loops are expected to work as on AudioPlayer2.
 */
#include <gtest/gtest.h>

#include "audio/audio_fixture.h"

namespace seeker::testing {
namespace {

class OneShotObjects : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    StandardSounds();
  }
};

TEST_F(OneShotObjects, TwoQuickPlaysMakeTwoObjectsThatGoOnceTheClipsLengthHasPassed) {
  auto& player = MakePlayer<SoundPlayer>();
  player.PlaySound(beep);  // 0.5 s
  player.PlaySound(beep);
  auto objects = ChildrenNamed("OneShotObject_beep");
  ASSERT_EQ(objects.size(), 2u);
  for (SceneObject* o : objects) {
    auto* source = o->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->Clip(), beep);
    EXPECT_FALSE(source->Loop());
  }
  EXPECT_FALSE(oneShotSource->IsPlayingAnything());

  // Two steps of 0.25 make up the 0.5 seconds of beep: after the first both objects must still
  // play, after the second both are gone.
  Step(1, 0.25f);
  EXPECT_EQ(ChildrenNamed("OneShotObject_beep").size(), 2u);
  EXPECT_EQ(output.PlayingCount(beep), 2);
  Step(1, 0.25f);
  EXPECT_TRUE(ChildrenNamed("OneShotObject_beep").empty());
  EXPECT_EQ(output.PlayingCount(beep), 0);
}

// The name still has to be in the table, but here the passed clip itself is played, and its own
// length decides how long the object lives.
TEST_F(OneShotObjects, PlayTheClipPassedInNotItsNamesakeInTheTable) {
  AudioClip namesake("radar", 1);
  auto& player = MakePlayer<SoundPlayer>();
  player.PlaySound(&namesake);
  ASSERT_NE(SourceOf("OneShotObject_radar"), nullptr);
  EXPECT_EQ(SourceOf("OneShotObject_radar")->Clip(), &namesake);
  Step(1);
  EXPECT_NE(SourceOf("OneShotObject_radar"), nullptr);
  Step(1);  // the namesake's length, not the table clip's 2 s
  EXPECT_TRUE(ChildrenNamed("OneShotObject_radar").empty());
}

TEST_F(OneShotObjects, MuteSoundsPitchAndVolumeLeaveOneShotAndLoopObjectsAlone) {
  auto& player = MakePlayer<SoundPlayer>();
  player.PlayLoopSound(wind, 0, "gust");
  player.PlaySound(radar);
  player.MuteSounds(true);
  player.SetLoopPitch(2);
  EXPECT_TRUE(loopSource->Mute());
  EXPECT_EQ(loopSource->Pitch(), 2);
  for (const char* name : {"OneShotObject_radar", "LoopSoundObject_gust"}) {
    AudioSource* source = SourceOf(name);
    ASSERT_NE(source, nullptr) << name;
    EXPECT_FALSE(source->Mute()) << name;
    EXPECT_EQ(source->Pitch(), 1) << name;
    EXPECT_TRUE(source->IsPlaying()) << name;
  }
  // Volume is the one setting that reaches loop objects; the one-shot object keeps its 1.
  player.SetLoopVolume(0.5f);
  EXPECT_EQ(SourceOf("OneShotObject_radar")->Volume(), 1);
  EXPECT_EQ(SourceOf("LoopSoundObject_gust")->Volume(), 0.5f);
  for (const auto& voice : output.voices) EXPECT_FALSE(voice.settings.mute);
}

TEST_F(OneShotObjects, PlaySoundBindingMakesAnObject) {
  auto& player = MakePlayer<SoundPlayer>();
  std::vector<Value> arguments{Value(static_cast<Asset*>(beep))};
  const OperationInfo* op = player.GetType().FindOperation("PlaySound", arguments);
  ASSERT_NE(op, nullptr);
  ASSERT_TRUE(InvokeOperation(player, *op, arguments, nullptr, nullptr));
  EXPECT_EQ(ChildrenNamed("OneShotObject_beep").size(), 1u);
}

TEST_F(OneShotObjects, DelayedLoopRunsAsOnAudioPlayer2) {
  auto& player = MakePlayer<SoundPlayer>();
  player.PlayLoopSound(radar, 1, "");
  Step(1);
  EXPECT_FALSE(loopSource->IsPlaying());
  Step(1);
  EXPECT_EQ(loopSource->Clip(), radar);
  EXPECT_TRUE(loopSource->IsPlaying());
}

}  // namespace
}  // namespace seeker::testing
