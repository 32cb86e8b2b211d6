#pragma once
// A scene with a silent audio output that records its voices, and a "Sounds"
// folder of clips built in code; players are wired as a level would wire them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio_players.h"
#include "audio/sound_player.h"
#include "core/components/audio_source.h"
#include "core/kernel/log.h"
#include "core/kernel/program_state.h"
#include "core/kernel/scene.h"
#include "core/services/asset_store.h"

namespace seeker::testing {

/// Keeps every voice it was asked to play; a voice that does not loop ends once
/// its clip's length (at its pitch) has been advanced through.
class FakeAudioOutput : public IAudioOutput {
 public:
  struct Voice {
    const AudioClip* clip;
    VoiceSettings settings;
    float played = 0;
    bool playing = true;
  };

  VoiceId Play(const AudioClip& clip, const VoiceSettings& settings) override {
    voices.push_back({&clip, settings});
    return voices.size();
  }
  void Stop(VoiceId voice) override {
    if (Voice* v = At(voice)) v->playing = false;
  }
  bool IsPlaying(VoiceId voice) const override {
    return voice >= 1 && voice <= voices.size() && voices[voice - 1].playing;
  }
  void Update(VoiceId voice, const VoiceSettings& settings) override {
    if (Voice* v = At(voice)) v->settings = settings;
  }
  void Advance(float seconds) override {
    for (Voice& v : voices) {
      if (!v.playing || v.settings.loop) continue;
      v.played += seconds * v.settings.pitch;
      if (v.played >= v.clip->Length()) v.playing = false;
    }
  }

  /// The voices of `clip` that still play.
  int PlayingCount(const AudioClip* clip) const {
    int n = 0;
    for (const Voice& v : voices) n += v.clip == clip && v.playing;
    return n;
  }

  std::vector<Voice> voices;

 private:
  Voice* At(VoiceId voice) { return voice >= 1 && voice <= voices.size() ? &voices[voice - 1] : nullptr; }
};

class NotAClip : public Asset {
 public:
  using Asset::Asset;
  std::string_view AssetType() const override { return "File"; }
};

/// The folder "Sounds", listed in the order the assets were added.
class FakeAssets : public IAssets {
 public:
  AudioClip* AddClip(std::string name, float length) {
    owned.push_back(std::make_unique<AudioClip>(std::move(name), length));
    sounds.push_back(owned.back().get());
    return static_cast<AudioClip*>(owned.back().get());
  }
  void AddOther(std::string name) {
    owned.push_back(std::make_unique<NotAClip>(std::move(name)));
    sounds.push_back(owned.back().get());
  }
  std::vector<Asset*> LoadAll(std::string_view folder) override {
    return folder == "Sounds" ? sounds : std::vector<Asset*>{};
  }
  Asset* Find(std::string_view) override { return nullptr; }

  std::vector<std::unique_ptr<Asset>> owned;
  std::vector<Asset*> sounds;
};

class AudioTest : public ::testing::Test {
 protected:
  static constexpr float kStep = 0.5f;  // exact in binary, so countdowns land on whole frames

  void SetUp() override {
    ProgramState::Reset();
    Log::StartCapture();
    host.Provide<IAudioOutput>(&output);
    host.Provide<IAssets>(&assets);
  }
  void TearDown() override {
    scene.reset();
    Log::StopCapture();
  }

  /// The folder most tests use: beep 0.5 s, radar 2 s, wind 4 s.
  void StandardSounds() {
    beep = assets.AddClip("beep", 0.5f);
    radar = assets.AddClip("radar", 2.0f);
    wind = assets.AddClip("wind", 4.0f);
  }

  /// A player on "Audio" with a one-shot source, a loop source and both in
  /// `sources`; `wired` false leaves every source field unset.
  template <class P>
  P& MakePlayer(bool wired = true) {
    if (!scene) scene = std::make_unique<Scene>(host, 1);
    scene->BeginBatch();
    root = &scene->CreateObject("Audio");
    oneShotSource = &scene->CreateObject("OneShot", root).AddComponent<AudioSource>();
    loopSource = &scene->CreateObject("Loop", root).AddComponent<AudioSource>();
    P& player = root->AddComponent<P>();
    if (wired) {
      player.oneShotSoundsSource = oneShotSource;
      player.loopSoundSource = loopSource;
      player.sources = {oneShotSource, loopSource};
    }
    scene->EndBatch();
    return player;
  }

  /// One frame of `seconds` (scaled by the time scale), and the output's clock with it.
  void Step(int frames = 1, float seconds = kStep) {
    for (int i = 0; i < frames; ++i) {
      scene->Frame(seconds);
      output.Advance(seconds);
    }
  }

  /// The live children of the player's object with that name.
  std::vector<SceneObject*> ChildrenNamed(std::string_view name) const {
    std::vector<SceneObject*> out;
    for (SceneObject* c : root->Children())
      if (c->IsAlive() && c->Name() == name) out.push_back(c);
    return out;
  }
  AudioSource* SourceOf(std::string_view childName) const {
    auto children = ChildrenNamed(childName);
    return children.size() == 1 ? children[0]->GetComponent<AudioSource>() : nullptr;
  }

  /// The texts logged at `level` since the last call (lines of other levels are dropped too).
  static std::vector<std::string> Logged(LogLevel level) {
    std::vector<std::string> out;
    for (const LogLine& line : Log::TakeCaptured())
      if (line.level == level) out.push_back(line.text);
    return out;
  }

  Host host;
  FakeAudioOutput output;
  FakeAssets assets;
  std::unique_ptr<Scene> scene;
  SceneObject* root = nullptr;
  AudioSource* oneShotSource = nullptr;
  AudioSource* loopSource = nullptr;
  AudioClip* beep = nullptr;
  AudioClip* radar = nullptr;
  AudioClip* wind = nullptr;
};

}  // namespace seeker::testing
