/*
 * Checks the audio output that makes no sound but keeps time, and the rules that choose between it
 * and a device. Time passes for its voices only through Advance, and a voice uses up its clip at
 * the step times its pitch. The tests therefore start voices, advance by chosen steps and ask
 * IsPlaying on both sides of the expected end. The choice tests set SEEKER_AUDIO first and then
 * use that same clock to tell which output they were given.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "audio_host/scoped_env.h"
#include "host/audio_output.h"

namespace seeker {
namespace {

struct ClockCase {
  const char* name;
  float length;
  float pitch;
  float step;
  int framesStillPlaying;  // the voice plays after this many frames, and has ended after one more
  // GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
  // instead of its raw bytes.
  friend void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }
};

class SilentClock : public ::testing::TestWithParam<ClockCase> {};

TEST_P(SilentClock, AVoiceEndsWhenLengthOverPitchHasPassed) {
  const ClockCase& c = GetParam();
  auto out = CreateSilentAudioOutput();
  AudioClip clip("tone", c.length);
  IAudioOutput::VoiceId voice = out->Play(clip, {.pitch = c.pitch});
  ASSERT_NE(voice, 0u);
  // The check comes before the step, so the first one covers a voice that has just started. With
  // framesStillPlaying at 0 the loop is skipped and the single step below ends the voice.
  for (int i = 0; i < c.framesStillPlaying; ++i) {
    EXPECT_TRUE(out->IsPlaying(voice)) << "before frame " << i;
    out->Advance(c.step);
  }
  EXPECT_TRUE(out->IsPlaying(voice));
  out->Advance(c.step);
  EXPECT_FALSE(out->IsPlaying(voice));
}

// The frame count is length / pitch / step, less one: at pitch 2 the 1 s clip takes 0.5 s, five
// steps of 0.1, so it still plays after 4. In TenthsThatRoundInFloat three steps of 0.1f add up to
// about 0.3000000045, a hair under 0.3f at about 0.3000000119, so an exact comparison in double
// would hold the voice one frame too long.
INSTANTIATE_TEST_SUITE_P(
    Steps, SilentClock,
    ::testing::Values(ClockCase{"OneSecondInQuarters", 1.0f, 1.0f, 0.25f, 3},
                      ClockCase{"PitchTwoHalvesTheTime", 1.0f, 2.0f, 0.1f, 4},
                      ClockCase{"PitchHalfDoublesTheTime", 0.5f, 0.5f, 0.25f, 3},
                      ClockCase{"SixtyFramesOfOneSixtieth", 1.0f, 1.0f, 1.0f / 60, 59},
                      ClockCase{"TenthsThatRoundInFloat", 0.3f, 1.0f, 0.1f, 2},
                      ClockCase{"StepLongerThanTheClip", 0.2f, 1.0f, 1.0f, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SilentOutput, ALoopingVoicePlaysUntilStopped) {
  auto out = CreateSilentAudioOutput();
  AudioClip clip("loop", 0.5f);
  auto voice = out->Play(clip, {.loop = true});
  // 30 s in all, sixty passes of the 0.5 s clip.
  for (int i = 0; i < 100; ++i) out->Advance(0.3f);
  EXPECT_TRUE(out->IsPlaying(voice));
  out->Stop(voice);
  EXPECT_FALSE(out->IsPlaying(voice));
}

TEST(SilentOutput, ClearingTheLoopFlagEndsTheVoiceAtTheEndOfThePassUnderWay) {
  auto out = CreateSilentAudioOutput();
  AudioClip clip("loop", 1.0f);
  auto voice = out->Play(clip, {.loop = true});
  out->Advance(2.5f);  // half way through the third pass
  out->Update(voice, {.loop = false});
  // Takes the third pass from 0.5 s to 0.9 s; the last 0.1 s then ends it.
  out->Advance(0.4f);
  EXPECT_TRUE(out->IsPlaying(voice));
  out->Advance(0.1f);
  EXPECT_FALSE(out->IsPlaying(voice));
}

// The first 0.5 s counts at pitch 1 and stays counted. At pitch 2 the other half takes 0.25 s, so
// 0.2 s leaves the voice at 0.9 s and 0.05 s more finishes it.
TEST(SilentOutput, APitchChangeMidwayAppliesToTheRestOnly) {
  auto out = CreateSilentAudioOutput();
  AudioClip clip("tone", 1.0f);
  auto voice = out->Play(clip, {});
  out->Advance(0.5f);
  out->Update(voice, {.pitch = 2});
  out->Advance(0.2f);  // 0.4 s of the clip
  EXPECT_TRUE(out->IsPlaying(voice));
  out->Advance(0.05f);
  EXPECT_FALSE(out->IsPlaying(voice));
}

// At pitch 0 no part of the clip is used up, so even 10 s, a hundred times its length, does not
// end the voice.
TEST(SilentOutput, PitchZeroHoldsTheVoice) {
  auto out = CreateSilentAudioOutput();
  AudioClip clip("tone", 0.1f);
  auto voice = out->Play(clip, {.pitch = 0});
  out->Advance(10);
  EXPECT_TRUE(out->IsPlaying(voice));
}

// Stopping a voice twice, or naming one that was never started, must change nothing for the
// others. Id 0 stands for no voice and is not playing.
TEST(SilentOutput, StoppingOneVoiceLeavesTheOthersAndUnknownVoicesAreIgnored) {
  auto out = CreateSilentAudioOutput();
  AudioClip clip("tone", 1.0f);
  auto a = out->Play(clip, {});
  auto b = out->Play(clip, {});
  EXPECT_NE(a, b);
  out->Stop(a);
  out->Stop(a);
  out->Stop(12345);
  out->Update(12345, {.mute = true});
  EXPECT_FALSE(out->IsPlaying(a));
  EXPECT_TRUE(out->IsPlaying(b));
  EXPECT_FALSE(out->IsPlaying(0));
}

TEST(SilentOutput, ListsLiveVoicesWithTheirSettingsInStartOrder) {
  auto out = CreateSilentAudioOutput();
  AudioClip radar("radar_loop", 1.2f), item("item", 0.3f);
  auto loop = out->Play(radar, {.loop = true});
  auto shot = out->Play(item, {});
  // Update takes a full set of settings, so loop is given again: left out, it would fall back to
  // its default of false and the radar would stop looping.
  out->Update(loop, {.loop = true, .mute = true, .pitch = 2.5f, .volume = 0.4f});

  auto voices = LiveVoices(*out);
  ASSERT_EQ(voices.size(), 2u);
  EXPECT_EQ(voices[0].id, loop);
  EXPECT_EQ(voices[0].clip, "radar_loop");
  EXPECT_TRUE(voices[0].loop);
  EXPECT_TRUE(voices[0].mute);
  EXPECT_FLOAT_EQ(voices[0].pitch, 2.5f);
  EXPECT_FLOAT_EQ(voices[0].volume, 0.4f);
  EXPECT_EQ(voices[1].id, shot);
  EXPECT_EQ(voices[1].clip, "item");
  EXPECT_FALSE(voices[1].loop);

  // Exactly the item's length, so it leaves the list, while the looping radar stays.
  out->Advance(0.3f);
  voices = LiveVoices(*out);
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_EQ(voices[0].clip, "radar_loop");
}

using test::ScopedEnv;

struct ChoiceCase {
  const char* setting;  // null: unset
  AudioChoice headless;
};

class HeadlessChoice : public ::testing::TestWithParam<ChoiceCase> {};

// Among these settings "openal" alone lets a headless run try a device, and even then the choice
// is Automatic rather than a demand for one.
TEST_P(HeadlessChoice, IsSilentUnlessOpenAlIsAskedFor) {
  ScopedEnv env("SEEKER_AUDIO", GetParam().setting);
  EXPECT_EQ(HeadlessAudioChoice(), GetParam().headless);
}

INSTANTIATE_TEST_SUITE_P(Settings, HeadlessChoice,
                         ::testing::Values(ChoiceCase{nullptr, AudioChoice::Silent},
                                           ChoiceCase{"silent", AudioChoice::Silent},
                                           ChoiceCase{"", AudioChoice::Silent},
                                           ChoiceCase{"openal", AudioChoice::Automatic}));

TEST(AudioOutputChoice, SilentSettingGivesTheSilentOutputEvenWhereADeviceOpens) {
  ScopedEnv env("SEEKER_AUDIO", "silent");  // this program's device is a wave file, which always opens
  auto out = CreateAudioOutput(AudioChoice::Automatic);
  AudioClip clip("tone", 1.0f);
  auto voice = out->Play(clip, {});
  // No real time passes here, yet the frame clock has covered the whole 1 s clip. That is what
  // gives the silent output away.
  out->Advance(1.0f);
  EXPECT_FALSE(out->IsPlaying(voice));  // a device would still be playing it
}

// The reverse of the test above: an explicit Silent from the caller wins over a setting that asks
// for OpenAL.
TEST(AudioOutputChoice, SilentChoiceIgnoresTheEnvironment) {
  ScopedEnv env("SEEKER_AUDIO", "openal");
  auto out = CreateAudioOutput(AudioChoice::Silent);
  AudioClip clip("tone", 1.0f);
  auto voice = out->Play(clip, {});
  out->Advance(1.0f);
  EXPECT_FALSE(out->IsPlaying(voice));  // a device would still be playing it
}

}  // namespace
}  // namespace seeker
