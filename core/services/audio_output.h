#pragma once
// The audio output, a host service: voices that play clips.

#include <cstdint>

#include "core/kernel/assets.h"

namespace seeker {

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

}  // namespace seeker
