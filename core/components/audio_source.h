#pragma once
// Audio sources: the component that plays clips through the host's audio output.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/kernel/assets.h"
#include "core/kernel/reflect.h"
#include "core/kernel/scene.h"
#include "core/services/audio_output.h"

namespace seeker {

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
  /// How often each clip has started on this source, one-shots and the main voice alike.
  struct PlayCount {
    const AudioClip* clip;
    int count;
  };
  const std::vector<PlayCount>& PlayCounts() const { return playCounts_; }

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
  // One entry per clip ever played here: it grows only with a clip new to this source.
  std::vector<PlayCount> playCounts_;
  void CountPlay(const AudioClip& played);
};

}  // namespace seeker
