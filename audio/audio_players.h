#pragma once
// The scene-wide sound players: AudioPlayer1 (search mode) and AudioPlayer2
// (scanner mode). Each loads every clip of the resource folder "Sounds" at
// creation and plays only clips that its table knows by name.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/components/audio_source.h"
#include "core/kernel/reflect.h"
#include "core/kernel/scene.h"
#include "core/kernel/slot.h"

namespace seeker {

namespace detail {

/// A base's member seen as a member of the player P, which the table builder wants.
template <class P, class M, class B>
constexpr M P::*Member(M B::*member) {
  return member;
}

/// The clips of the folder "Sounds" by name. Read-only, and shared by the players
/// that load the same clips: a player's creation does not build it anew.
class SoundTable {
 public:
  using Map = std::map<std::string, Handle<AudioClip>, std::less<>>;
  SoundTable() = default;
  explicit SoundTable(std::shared_ptr<const Map> map) : map_(std::move(map)) {}

  Map::const_iterator begin() const { return Clips().begin(); }
  Map::const_iterator end() const { return Clips().end(); }
  Map::const_iterator find(std::string_view name) const { return Clips().find(name); }
  bool empty() const { return Clips().empty(); }
  std::size_t size() const { return Clips().size(); }
  /// Throws std::out_of_range when the table has no clip of that name.
  const Handle<AudioClip>& at(std::string_view name) const;

 private:
  const Map& Clips() const;
  std::shared_ptr<const Map> map_;
};

/// What every player has: the clip table, the one-shot source, the main loop
/// source and the sources that MuteSounds reaches.
class SoundTablePlayer : public Component {
 public:
  Handle<AudioSource> oneShotSoundsSource;
  Handle<AudioSource> loopSoundSource;
  /// The sources MuteSounds mutes and unmutes, in order.
  std::vector<Handle<AudioSource>> sources;
  /// Every clip of the folder "Sounds" under its name; filled once at creation.
  SoundTable sounds;
  bool isSoundMuted = false;

  /// Sets the mute flag of every source in `sources`; other sources keep theirs.
  void MuteSounds(bool flag);

 protected:
  /// Fills `sounds`; the caller has stored itself in its Instance slot first.
  void GetAllSounds();
  /// The table's clip bearing `clip`'s name, or null once the warning is logged.
  AudioClip* CheckClip(const AudioClip* clip) const;
  AudioClip* CheckClipName(std::string_view clipName) const;
  /// The source, or null once an error naming the unset field is logged.
  AudioSource* Require(const Handle<AudioSource>& source, std::string_view field) const;
  // The steps below take a clip that passed the check: the table's own.
  void PlayOnOneShotSource(AudioClip& clip);
  /// Dropped when the main loop source already plays, whatever its clip.
  void StartMainLoop(AudioClip& clip);
  void StopMainLoop();
};

/// AudioPlayer1's table, plus a delayed main loop, loop objects under a
/// postfix, and loop pitch and volume.
class LoopingSoundPlayer : public SoundTablePlayer {
 public:
  /// Seconds left before the delayed main loop starts; 0 when nothing counts down.
  float delayedLoopPlay = 0;
  float delayedPlay = 0;
  Handle<AudioClip> delayedLoopClip;
  Handle<AudioClip> delayedClip;
  /// True from a delayed request until StopLoopSound("") cancels it, also after it fired.
  bool canStop = false;
  /// Child objects "LoopSoundObject_" + key, each with one looping source.
  std::map<std::string, Handle<SceneObject>, std::less<>> loopObjectsList;

  /// A non-zero delay (seconds of scaled time, counted from the next frame) always
  /// targets the main loop and replaces a pending request; a negative one never
  /// fires. With no delay, a non-empty postfix starts (or replaces) the loop
  /// object under it.
  void PlayLoopSound(AudioClip* clip, float delay, const std::string& postfix);
  /// Empty postfix: stops the main loop and cancels a delayed one. Otherwise
  /// destroys the loop object under the postfix, if any.
  void StopLoopSound(const std::string& postfix);
  /// The main loop source only.
  void SetLoopPitch(float value);
  /// The main loop source and every loop object, in key order.
  void SetLoopVolume(float value);

  void OnFrame() override;

 protected:
  void CreateLoopObject(AudioClip& clip, const std::string& postfix);
  void StopDelayedSound();

  /// The frame of the last delayed request; that frame's time step passed before it.
  std::int64_t delayedLoopFrame_ = -1;

  // Table wrappers: an operation's parameters must be reflectable.
  void BoundPlayLoopSound(Handle<AudioClip> clip, float delay, std::string postfix);

  /// The table every player with loops shares; each brings its own PlaySound.
  template <class P>
  static ComponentType LoopingType(std::string name, void (P::*playSound)(Handle<AudioClip>));
};

template <class P>
ComponentType LoopingSoundPlayer::LoopingType(std::string name, void (P::*playSound)(Handle<AudioClip>)) {
  return ComponentType::Builder<P>(std::move(name))
      .Field("oneShotSoundsSource", Member<P>(&P::oneShotSoundsSource))
      .Field("loopSoundSource", Member<P>(&P::loopSoundSource))
      .Field("sources", Member<P>(&P::sources))
      .Field("isSoundMuted", Member<P>(&P::isSoundMuted))
      .Private("delayedLoopPlay", Member<P>(&P::delayedLoopPlay))
      .Private("delayedPlay", Member<P>(&P::delayedPlay))
      .Private("delayedLoopClip", Member<P>(&P::delayedLoopClip))
      .Private("delayedClip", Member<P>(&P::delayedClip))
      .Private("canStop", Member<P>(&P::canStop))
      .Operation("PlaySound", playSound)
      .Operation("PlayLoopSound", Member<P>(&P::BoundPlayLoopSound))
      .Operation("StopLoopSound", Member<P>(&P::StopLoopSound))
      .Operation("MuteSounds", Member<P>(&P::MuteSounds))
      .Operation("SetLoopPitch", Member<P>(&P::SetLoopPitch))
      .Operation("SetLoopVolume", Member<P>(&P::SetLoopVolume))
      .Build();
}

}  // namespace detail

class AudioPlayer1 : public detail::SoundTablePlayer {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  static inline InstanceSlot<AudioPlayer1> Instance;

  /// Plays once the table's clip of that name.
  void PlaySound(const std::string& clipName);
  /// Plays once the table's clip that bears `clip`'s name.
  void PlaySound(AudioClip* clip);
  void PlayLoopSound(AudioClip* clip);
  void StopLoopSound();

  void OnCreate() override;

 private:
  void BoundPlaySound(Handle<AudioClip> clip);
  void BoundPlayLoopSound(Handle<AudioClip> clip);
};

class AudioPlayer2 : public detail::LoopingSoundPlayer {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  static inline InstanceSlot<AudioPlayer2> Instance;

  /// Plays once, on the one-shot source, the table's clip that bears `clip`'s name.
  void PlaySound(AudioClip* clip);

  void OnCreate() override;

 private:
  void BoundPlaySound(Handle<AudioClip> clip);
};

}  // namespace seeker
