#pragma once
// Audio clips (loaded assets of the resource folder "Sounds"), audio sources
// (a component that plays clips), and the audio output a host provides.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/reflect.h"
#include "core/scene.h"

namespace seeker {

class AudioClip : public Asset {
 public:
  static constexpr std::string_view kAssetType = "AudioClip";
  AudioClip(std::string name, float lengthSeconds) : Asset(std::move(name)), length_(lengthSeconds) {}
  std::string_view AssetType() const override { return kAssetType; }
  /// Seconds.
  float Length() const { return length_; }

 private:
  float length_;
};

/// The loaded assets of the game, found by folder and name.
class IAssets {
 public:
  virtual ~IAssets() = default;
  /// Every asset of a resource folder ("Sounds"), in a stable order (by file name).
  virtual std::vector<Asset*> LoadAll(std::string_view folder) = 0;
  /// An asset by "Folder/Name", or null.
  virtual Asset* Find(std::string_view path) = 0;
};

struct VoiceSettings {
  bool loop = false;
  bool mute = false;
  float pitch = 1;
  float volume = 1;
  float spatialBlend = 0;
};

/// Where sound goes: a real device, a file, or a silent device that still keeps time.
class IAudioOutput {
 public:
  using VoiceId = std::uint64_t;
  virtual ~IAudioOutput() = default;
  /// Starts a voice playing `clip` from its start; 0 when nothing can play.
  virtual VoiceId Play(const AudioClip& clip, const VoiceSettings& settings) = 0;
  virtual void Stop(VoiceId voice) = 0;
  /// A voice plays until stopped or, when not looping, until its clip's length has passed
  /// (at its pitch).
  virtual bool IsPlaying(VoiceId voice) const = 0;
  virtual void Update(VoiceId voice, const VoiceSettings& settings) = 0;
  /// Advances the output's clock by `seconds` of real time (once per frame).
  virtual void Advance(float seconds) = 0;
};

/// Plays clips: one main voice (clip, loop flag, Play, Stop) and any number of
/// overlapping one-shot voices. Mute, pitch and volume apply to all its voices.
class AudioSource : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  /// Plays `clip` once, overlapping whatever this source plays.
  void PlayOneShot(const AudioClip& clip);
  /// Plays the source's clip from its start (restarting the main voice).
  void Play();
  void Stop();
  /// The main voice plays.
  bool IsPlaying() const;
  /// The main voice or any one-shot voice plays.
  bool IsPlayingAnything() const;

  AudioClip* Clip() const { return clip.Get(); }
  void SetClip(AudioClip* c) { clip = Handle<AudioClip>(c); }
  bool Loop() const { return loop; }
  void SetLoop(bool value);
  bool Mute() const { return mute; }
  void SetMute(bool value);
  float Pitch() const { return pitch; }
  void SetPitch(float value);
  float Volume() const { return volume; }
  void SetVolume(float value);
  float SpatialBlend() const { return spatialBlend; }
  void SetSpatialBlend(float value);

  /// The clips of the one-shot voices still playing (for scenario output and tests).
  std::vector<const AudioClip*> PlayingOneShots() const;

  Handle<AudioClip> clip;
  bool loop = false;
  bool mute = false;
  float pitch = 1;
  float volume = 1;
  float spatialBlend = 0;
  bool playOnAwake = false;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  IAudioOutput* Output() const;
  VoiceSettings Settings(bool looping) const;
  void PushSettings();
  void StopAll();

  IAudioOutput::VoiceId mainVoice_ = 0;
  struct OneShot {
    IAudioOutput::VoiceId voice;
    const AudioClip* clip;
  };
  std::vector<OneShot> oneShots_;
};

}  // namespace seeker
