/*
 * Drives AudioSource components through a scene and checks what arrives at the audio output. The
 * fixture gives the host a silent output whose clock the tests move by hand with Advance, so the
 * end of a voice is exact arithmetic rather than waiting. A test acts on the source, advances the
 * clock and then reads the live voices back, in start order, as the evidence. Scene frames are a
 * separate step, run where a test needs the scene to process a change. Near the end a counting
 * wrapper replaces the silent output to see how many calls a source makes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/lib/registry.h"
#include "core/components/audio_source.h"
#include "core/kernel/log.h"
#include "core/kernel/scene.h"
#include "host/audio_output.h"

namespace seeker {
namespace {

// Members are destroyed in reverse order, so the scene and its sources go first, while the clips,
// the host and the output they may still refer to are alive. Keep the scene declared last.
class AudioSourceTest : public ::testing::Test {
 protected:
  AudioSourceTest() { host.Provide<IAudioOutput>(out.get()); }

  // The loop flag is written straight to the field, before any voice exists, so Play has to pick
  // it up; SetLoop is what reaches a voice already playing.
  AudioSource& NewSource(AudioClip* clip = nullptr, bool loop = false) {
    auto& source = scene.CreateObject("Speaker").AddComponent<AudioSource>();
    source.SetClip(clip);
    source.loop = loop;
    return source;
  }
  std::vector<VoiceInfo> Voices() const { return LiveVoices(*out); }
  std::vector<std::string> ClipsPlaying() const {
    std::vector<std::string> names;
    for (const auto& v : Voices()) names.push_back(v.clip);
    return names;
  }

  std::unique_ptr<IAudioOutput> out = CreateSilentAudioOutput();
  Host host;
  AudioClip beep{"beep", 1.0f};
  AudioClip chime{"chime", 0.5f};
  Scene scene{host};
};

using Names = std::vector<std::string>;

// At 0.5 s the first chime (0.5 s long) has just ended, while the second, started at 0.25 s, has
// 0.25 s left. The looping beep outlasts both.
TEST_F(AudioSourceTest, OneShotsOverlapEachOtherAndTheMainVoice) {
  AudioSource& source = NewSource(&beep, true);
  source.Play();
  source.PlayOneShot(chime);
  out->Advance(0.25f);
  source.PlayOneShot(chime);
  EXPECT_EQ(ClipsPlaying(), (Names{"beep", "chime", "chime"}));
  EXPECT_EQ(source.PlayingOneShots().size(), 2u);
  out->Advance(0.25f);
  EXPECT_EQ(ClipsPlaying(), (Names{"beep", "chime"}));
}

// The restart at 0.6 s replaces the voice instead of adding one. The next 0.6 s would take an
// unrestarted beep to 1.2 s, past its 1 s length; the restarted one ends after 0.4 s more.
TEST_F(AudioSourceTest, PlayRestartsTheMainVoiceFromTheStart) {
  AudioSource& source = NewSource(&beep);
  source.Play();
  out->Advance(0.6f);
  source.Play();
  EXPECT_EQ(ClipsPlaying(), (Names{"beep"}));
  out->Advance(0.6f);
  EXPECT_TRUE(source.IsPlaying());
  out->Advance(0.4f);
  EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, PlayTakesTheSourcesClipAndLoopFlagAndSettings) {
  AudioSource& source = NewSource(&chime, true);
  source.SetVolume(0.25f);
  source.SetPitch(1.5f);
  source.Play();
  auto voices = Voices();
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_EQ(voices[0].clip, "chime");
  EXPECT_TRUE(voices[0].loop);
  EXPECT_FLOAT_EQ(voices[0].volume, 0.25f);
  EXPECT_FLOAT_EQ(voices[0].pitch, 1.5f);
  // Without the loop flag, 0.5 s of clip at pitch 1.5 would be over after a third of a second.
  out->Advance(10);
  EXPECT_TRUE(source.IsPlaying());
}

TEST_F(AudioSourceTest, StopEndsTheMainVoiceAndLetsOneShotsPlayOut) {
  AudioSource& source = NewSource(&beep, true);
  source.Play();
  source.PlayOneShot(chime);
  source.Stop();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_TRUE(source.IsPlayingAnything());
  EXPECT_EQ(ClipsPlaying(), (Names{"chime"}));
  out->Advance(0.5f);
  EXPECT_FALSE(source.IsPlayingAnything());
}

// All settings change after both voices have started, so the values can't have come from Play. The
// main voice started first and is therefore voices[0].
TEST_F(AudioSourceTest, SettersReachEveryLiveVoiceAndLoopOnlyTheMainOne) {
  AudioSource& source = NewSource(&beep);
  source.Play();
  source.PlayOneShot(chime);
  source.SetMute(true);
  source.SetPitch(2);
  source.SetVolume(0.5f);
  source.SetSpatialBlend(1);
  source.SetLoop(true);
  auto voices = Voices();
  ASSERT_EQ(voices.size(), 2u);
  for (const auto& v : voices) {
    EXPECT_TRUE(v.mute) << v.clip;
    EXPECT_FLOAT_EQ(v.pitch, 2) << v.clip;
    EXPECT_FLOAT_EQ(v.volume, 0.5f) << v.clip;
    EXPECT_FLOAT_EQ(v.spatialBlend, 1) << v.clip;
  }
  EXPECT_TRUE(voices[0].loop);
  EXPECT_FALSE(voices[1].loop);
}

// The source has no clip of its own, which a one-shot doesn't need. At pitch 4 the 1 s beep takes
// 0.25 s.
TEST_F(AudioSourceTest, AHigherPitchEndsOneShotsSooner) {
  AudioSource& source = NewSource();
  source.PlayOneShot(beep);
  source.SetPitch(4);
  out->Advance(0.25f);
  EXPECT_FALSE(source.IsPlayingAnything());
}

TEST_F(AudioSourceTest, ClearingLoopLetsTheMainVoiceEndAtItsEnd) {
  AudioSource& source = NewSource(&chime, true);
  source.Play();
  // 1.2 s is two full passes of the 0.5 s chime and 0.2 s of the third, so 0.3 s remain once
  // looping is cleared: still playing after 0.29 s, ended after 0.01 s more.
  out->Advance(1.2f);
  source.SetLoop(false);
  out->Advance(0.29f);
  EXPECT_TRUE(source.IsPlaying());
  out->Advance(0.01f);
  EXPECT_FALSE(source.IsPlaying());
}

// A write through the field table must act like the setter and update the playing voice, not just
// store the value in the component.
TEST_F(AudioSourceTest, TableWritesReachLiveVoices) {
  AudioSource& source = NewSource(&beep);
  source.Play();
  const ComponentType& type = AudioSource::StaticType();
  ASSERT_TRUE(type.FindField("mute")->set(source, Value(true)));
  ASSERT_TRUE(type.FindField("pitch")->set(source, Value(3.0)));
  auto voices = Voices();
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_TRUE(voices[0].mute);
  EXPECT_FLOAT_EQ(voices[0].pitch, 3);
  EXPECT_TRUE(source.Mute());
}

TEST_F(AudioSourceTest, TableListsTheFieldsAndOperationsAndTheRegistryKnowsIt) {
  const ComponentType& type = AudioSource::StaticType();
  EXPECT_EQ(type.Name(), "AudioSource");
  Names fields;
  for (const auto& f : type.Fields()) fields.push_back(f.name);
  // The comparison is exact, so adding, renaming or reordering a field in the table means changing
  // this list too.
  EXPECT_EQ(fields, (Names{"clip", "loop", "mute", "pitch", "volume", "spatialBlend", "playOnAwake"}));
  EXPECT_EQ(GameRegistry().Find("AudioSource"), &type);

  AudioSource& source = NewSource(&beep);
  std::string error;
  ASSERT_TRUE(InvokeOperation(source, *type.FindOperation("Play"), {}, nullptr, &error)) << error;
  EXPECT_TRUE(source.IsPlaying());
  ASSERT_TRUE(InvokeOperation(source, *type.FindOperation("Stop"), {}, nullptr, &error)) << error;
  EXPECT_FALSE(source.IsPlaying());
}

// The second Play must end the beep already sounding even though it has nothing to start in its
// place.
TEST_F(AudioSourceTest, PlayWithoutAClipStopsTheMainVoiceAndPlaysNothing) {
  AudioSource& source = NewSource(&beep);
  source.Play();
  source.SetClip(nullptr);
  source.Play();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_TRUE(Voices().empty());
}

// One way to silence a source. The lambdas below capture nothing, which lets them convert to this
// plain function pointer.
struct SwitchOff {
  const char* name;
  void (*apply)(Scene&, AudioSource&);
};

class AudioSourceSwitchOff : public AudioSourceTest, public ::testing::WithParamInterface<SwitchOff> {};

// Both sources loop the same beep, so the single beep left must belong to the other one. The frame
// gives a destroyed component or object the chance to be processed, and its 0.01 s is far too
// short for the chime to have ended by itself.
TEST_P(AudioSourceSwitchOff, StopsEveryVoiceOfTheSource) {
  AudioSource& source = NewSource(&beep, true);
  AudioSource& other = NewSource(&beep, true);
  source.Play();
  source.PlayOneShot(chime);
  other.Play();
  GetParam().apply(scene, source);
  scene.Frame(0.01f);
  EXPECT_EQ(ClipsPlaying(), (Names{"beep"}));
  EXPECT_TRUE(other.IsPlaying());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, AudioSourceSwitchOff,
    ::testing::Values(SwitchOff{"Disabled", [](Scene&, AudioSource& s) { s.SetEnabled(false); }},
                      SwitchOff{"ObjectSwitchedOff", [](Scene&, AudioSource& s) { s.Owner().SetActive(false); }},
                      SwitchOff{"Destroyed", [](Scene& scene, AudioSource& s) { scene.Destroy(s); }},
                      SwitchOff{"ObjectDestroyed", [](Scene& scene, AudioSource& s) { scene.Destroy(s.Owner()); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioSourceTest, PlayOnAwakePlaysEachTimeTheSourceIsEnabled) {
  SceneObject& object = scene.CreateObject("Speaker");
  // The object is off while the component is added, so the clip and playOnAwake are in place
  // before the source is first enabled.
  object.SetActive(false);
  auto& source = object.AddComponent<AudioSource>();
  source.SetClip(&chime);
  source.playOnAwake = true;
  EXPECT_TRUE(Voices().empty());
  object.SetActive(true);
  EXPECT_TRUE(source.IsPlaying());
  source.SetEnabled(false);
  // Longer than the 0.5 s chime, so a voice found after enabling again has to be a new one.
  out->Advance(1);
  source.SetEnabled(true);
  EXPECT_TRUE(source.IsPlaying());
}

// Both refused calls log a line of their own, and the first is checked to name the object, so the
// warning can be traced to it.
TEST_F(AudioSourceTest, ADisabledSourcePlaysNothingAndWarns) {
  AudioSource& source = NewSource(&beep);
  source.SetEnabled(false);
  Log::StartCapture();
  source.Play();
  source.PlayOneShot(chime);
  auto lines = Log::TakeCaptured();
  Log::StopCapture();
  EXPECT_TRUE(Voices().empty());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].level, LogLevel::Warning);
  EXPECT_NE(lines[0].text.find("Speaker"), std::string::npos);
}

TEST_F(AudioSourceTest, WithoutAnOutputEverythingIsQuietAndNothingBreaks) {
  // Takes the output away before the source is created; every call below, including destruction,
  // has to cope with there being none.
  host.Provide<IAudioOutput>(nullptr);
  AudioSource& source = NewSource(&beep, true);
  source.Play();
  source.PlayOneShot(chime);
  source.SetMute(true);
  source.SetPitch(2);
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_FALSE(source.IsPlayingAnything());
  EXPECT_TRUE(source.PlayingOneShots().empty());
  source.Stop();
  scene.Destroy(source.Owner());
  scene.Frame(0.01f);
}

// Counts what a source asks of its output.
class CountingOutput : public IAudioOutput {
 public:
  // The calls pass through to a real silent output, so voices still end on its clock while updates
  // and stops are counted.
  VoiceId Play(const AudioClip& clip, const VoiceSettings& s) override { return inner->Play(clip, s); }
  void Stop(VoiceId v) override {
    ++stops;
    inner->Stop(v);
  }
  bool IsPlaying(VoiceId v) const override { return inner->IsPlaying(v); }
  void Update(VoiceId v, const VoiceSettings& s) override {
    ++updates;
    inner->Update(v, s);
  }
  void Advance(float seconds) override { inner->Advance(seconds); }

  std::unique_ptr<IAudioOutput> inner = CreateSilentAudioOutput();
  int updates = 0;
  int stops = 0;
};

// Three chimes end at 0.5 s and only the beep is live afterwards. A source still holding the
// finished ones would send four updates for the volume change, and extra stops when destroyed.
TEST_F(AudioSourceTest, FinishedOneShotsAreForgotten) {
  CountingOutput counting;
  host.Provide<IAudioOutput>(&counting);
  AudioSource& source = NewSource();
  for (int i = 0; i < 3; ++i) source.PlayOneShot(chime);
  counting.Advance(0.5f);
  scene.Frame(0.01f);
  source.PlayOneShot(beep);
  source.SetVolume(0.5f);
  EXPECT_EQ(counting.updates, 1);
  scene.Destroy(source.Owner());
  scene.Frame(0.01f);
  EXPECT_EQ(counting.stops, 1);
  // The counting output is a local and dies before the fixture's scene and host, so the host must
  // be pointed back at the longer-lived output first.
  host.Provide<IAudioOutput>(out.get());
}

}  // namespace
}  // namespace seeker
