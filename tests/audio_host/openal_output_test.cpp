// The OpenAL output, rendered by OpenAL Soft's wave-file backend instead of a device.
// These tests wait for the device to play (its mixer runs in real time), but assert
// nothing about timing: only what was written.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "audio_host/scoped_env.h"
#include "audio_host/wav_files.h"
#include "host/assets.h"
#include "host/audio_output.h"

namespace seeker {
namespace {

namespace fs = std::filesystem;
using test::Audible;
using test::DominantFrequency;

constexpr int kRate = 44100;

// OpenAL Soft reads its configuration once, at its first call in the process, so the
// wave backend is set up for the whole test program before any test runs.
class WaveBackend : public ::testing::Environment {
 public:
  static fs::path Root() {
    static const fs::path root = fs::temp_directory_path() / ("seeker_wave_" + std::to_string(::getpid()));
    return root;
  }
  static fs::path Output() { return Root() / "Out" / "render.wav"; }

  void SetUp() override {
    fs::create_directories(Root() / "Out");
    fs::path conf = Root() / "alsoft.conf";
    std::ofstream(conf) << "[general]\ndrivers=wave\nchannels=mono\nsample-type=int16\nfrequency=" << kRate
                        << "\n[wave]\nfile=" << Output().string() << "\n";
    ::setenv("ALSOFT_CONF", conf.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(Root(), ec);
  }
};

[[maybe_unused]] const auto* const kWaveBackend = ::testing::AddGlobalTestEnvironment(new WaveBackend);

WavClip Tone(double hz, double seconds) {
  auto samples = test::Sine(hz, seconds, kRate);
  float length = static_cast<float>(samples.size()) / kRate;
  return WavClip("tone", length, "tone.wav", 1, kRate, std::move(samples));
}

// Plays each voice to its end, closes the device and reads what it wrote.
std::vector<std::int16_t> Render(const WavClip& clip, const VoiceSettings& settings) {
  std::string error;
  auto out = CreateOpenAlAudioOutput(&error);
  if (!out) {
    ADD_FAILURE() << "the wave backend does not open: " << error;
    return {};
  }
  IAudioOutput::VoiceId voice = out->Play(clip, settings);
  EXPECT_NE(voice, 0u);
  EXPECT_TRUE(out->IsPlaying(voice));
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (out->IsPlaying(voice) && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    out->Advance(0.005f);
  }
  EXPECT_FALSE(out->IsPlaying(voice)) << "the voice never ended";
  EXPECT_TRUE(LiveVoices(*out).empty());
  // Let the mixer write past the end of the sound before the file is closed.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  out.reset();

  auto assets = CreateFileAssets(WaveBackend::Root());
  auto* rendered = dynamic_cast<WavClip*>(assets->Find("Out/render"));
  if (!rendered) {
    ADD_FAILURE() << "no readable WAV file at " << WaveBackend::Output();
    return {};
  }
  EXPECT_EQ(rendered->Channels(), 1);
  EXPECT_EQ(rendered->SampleRate(), kRate);
  return rendered->Samples();
}

double Seconds(const std::vector<std::int16_t>& samples) { return static_cast<double>(samples.size()) / kRate; }

TEST(OpenAlOutput, RendersTheClipsToneForItsLength) {
  WavClip clip = Tone(600, 0.3);
  auto sound = Audible(Render(clip, {}));
  ASSERT_FALSE(sound.empty()) << "the device wrote silence";
  EXPECT_NEAR(DominantFrequency(sound, kRate), 600, 10);
  EXPECT_NEAR(Seconds(sound), 0.3, 0.02);
}

TEST(OpenAlOutput, PitchTwoDoublesTheToneAndHalvesTheLength) {
  WavClip clip = Tone(600, 0.3);
  auto sound = Audible(Render(clip, {.pitch = 2}));
  ASSERT_FALSE(sound.empty()) << "the device wrote silence";
  EXPECT_NEAR(DominantFrequency(sound, kRate), 1200, 15);
  EXPECT_NEAR(Seconds(sound), 0.15, 0.02);
}

TEST(OpenAlOutput, MuteWritesSilenceAndTheVoiceStillEnds) {
  WavClip clip = Tone(600, 0.2);
  auto sound = Audible(Render(clip, {.mute = true}));
  EXPECT_TRUE(sound.empty());
}

TEST(OpenAlOutput, HalfVolumeHalvesTheAmplitude) {
  WavClip clip = Tone(600, 0.2);
  auto full = Audible(Render(clip, {}));
  auto half = Audible(Render(clip, {.volume = 0.5f}));
  ASSERT_FALSE(full.empty());
  ASSERT_FALSE(half.empty());
  double ratio = test::ToneStrength(half, 600, kRate) / test::ToneStrength(full, 600, kRate);
  EXPECT_NEAR(ratio, 0.5, 0.05);
}

TEST(OpenAlOutput, StoppingALoopingVoiceEndsItAndFreesItsSourceForTheNext) {
  std::string error;
  auto out = CreateOpenAlAudioOutput(&error);
  ASSERT_TRUE(out) << error;
  WavClip clip = Tone(600, 0.05);
  IAudioOutput::VoiceId loop = out->Play(clip, {.loop = true});
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  out->Advance(0.12f);
  EXPECT_TRUE(out->IsPlaying(loop)) << "a looping voice ended by itself";
  out->Stop(loop);
  EXPECT_FALSE(out->IsPlaying(loop));
  // Far more voices than the device has sources: each stopped one is reused.
  for (int i = 0; i < 600; ++i) {
    IAudioOutput::VoiceId v = out->Play(clip, {.loop = true});
    ASSERT_NE(v, 0u) << "voice " << i;
    out->Stop(v);
  }
}

TEST(OpenAlOutput, AutomaticChoiceUsesTheDeviceWhereOneOpens) {
  test::ScopedEnv env("SEEKER_AUDIO", nullptr);
  auto out = CreateAudioOutput(AudioChoice::Automatic);
  AudioClip clip("long", 30.0f);  // not a WAV file: plays as silence of its length
  auto voice = out->Play(clip, {});
  out->Advance(30.0f);
  EXPECT_TRUE(out->IsPlaying(voice)) << "the frame clock, not the device, ended the voice";
}

TEST(OpenAlOutputDeathTest, WithoutADeviceGivesNullAndTheReason) {
  // A fresh process, whose OpenAL Soft has not read its configuration yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        fs::path conf = WaveBackend::Root() / "no_device.conf";
        std::ofstream(conf) << "[general]\ndrivers=nosuchbackend\n";
        ::setenv("ALSOFT_CONF", conf.c_str(), 1);
        std::string error;
        auto out = CreateOpenAlAudioOutput(&error);
        std::fprintf(stderr, "reason: %s\n", error.c_str());
        std::error_code ec;
        fs::remove_all(WaveBackend::Root(), ec);  // this process ends before the environment's tear-down
        std::exit(out == nullptr ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "reason: .+");
}

}  // namespace
}  // namespace seeker
