/*
 * Publishes the player in its static slot on creation, then gives each accepted clip a throwaway
 * child object with an audio source of its own.
 */
#include "audio/sound_player.h"

namespace seeker {

void SoundPlayer::OnCreate() {
  Instance.Set(this);
  GetAllSounds();
}

void SoundPlayer::PlaySound(AudioClip* clip) {
  if (CheckClip(clip)) CreateOneShotObject(*clip, clip->Name());
}

void SoundPlayer::CreateOneShotObject(AudioClip& clip, const std::string& postfix) {
  // Every call makes a new object, so repeating a clip overlaps it instead of restarting it.
  SceneObject& object = GetScene().CreateObject("OneShotObject_" + postfix, &Owner());
  auto& source = object.AddComponent<AudioSource>();
  source.SetClip(&clip);
  source.Play();
  GetScene().Destroy(object, clip.Length());
}

void SoundPlayer::BoundPlaySound(Handle<AudioClip> clip) { PlaySound(clip.Get()); }

const ComponentType& SoundPlayer::StaticType() {
  static const ComponentType type = LoopingType<SoundPlayer>("SoundPlayer", &SoundPlayer::BoundPlaySound);
  return type;
}

}  // namespace seeker
