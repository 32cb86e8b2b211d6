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
  SceneObject& object = GetScene().CreateObject("OneShotObject_" + postfix, &Owner());
  auto& source = object.AddComponent<AudioSource>();
  source.SetClip(&clip);
  source.Play();
  GetScene().Destroy(object, clip.Length());
}

void SoundPlayer::BoundPlaySound(Handle<AudioClip> clip) { PlaySound(clip.Get()); }

const ComponentType& SoundPlayer::StaticType() {
  using P = SoundPlayer;
  using detail::Member;
  static const ComponentType type =
      ComponentType::Builder<P>("SoundPlayer")
          .Field("oneShotSoundsSource", Member<P>(&P::oneShotSoundsSource))
          .Field("loopSoundSource", Member<P>(&P::loopSoundSource))
          .Field("sources", Member<P>(&P::sources))
          .Field("isSoundMuted", Member<P>(&P::isSoundMuted))
          .Private("delayedLoopPlay", Member<P>(&P::delayedLoopPlay))
          .Private("delayedPlay", Member<P>(&P::delayedPlay))
          .Private("delayedLoopClip", Member<P>(&P::delayedLoopClip))
          .Private("delayedClip", Member<P>(&P::delayedClip))
          .Private("canStop", Member<P>(&P::canStop))
          .Operation("PlaySound", &P::BoundPlaySound)
          .Operation("PlayLoopSound", Member<P>(&P::BoundPlayLoopSound))
          .Operation("StopLoopSound", Member<P>(&P::StopLoopSound))
          .Operation("MuteSounds", Member<P>(&P::MuteSounds))
          .Operation("SetLoopPitch", Member<P>(&P::SetLoopPitch))
          .Operation("SetLoopVolume", Member<P>(&P::SetLoopVolume))
          .Build();
  return type;
}

}  // namespace seeker
