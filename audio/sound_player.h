#pragma once
// SoundPlayer: AudioPlayer2's table, loops, mute, pitch and volume, but each
// one-shot sound plays on a short-lived child object of its own.

#include <string>

#include "audio/audio_players.h"

namespace seeker {

class SoundPlayer : public detail::LoopingSoundPlayer {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  static inline InstanceSlot<SoundPlayer> Instance;

  /// Plays `clip` itself once on a new child "OneShotObject_" + its name, which
  /// goes once the clip's length (scaled seconds) has passed. The table only
  /// decides whether the clip may play. `oneShotSoundsSource` is not used.
  void PlaySound(AudioClip* clip);

  void OnCreate() override;

 private:
  void CreateOneShotObject(AudioClip& clip, const std::string& postfix);
  void BoundPlaySound(Handle<AudioClip> clip);
};

}  // namespace seeker
