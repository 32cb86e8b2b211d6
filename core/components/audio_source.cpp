/*
 * Plays clips through the host's audio output and keeps the voice ids it gets back: one for the
 * main voice, a list for the one-shots. The output ends a non-looping voice by itself, so a stored
 * id only says that a voice was started; queries therefore ask the output. Setters store their
 * value and push fresh settings to the voices already running. Disabling or destroying the source
 * stops its voices and forgets their ids.
 */
#include "core/components/audio_source.h"

#include <algorithm>

#include "core/kernel/log.h"

namespace seeker {

// A write to clip or playOnAwake leaves a running voice alone: a new clip is heard from the next
// Play on.
const ComponentType& AudioSource::StaticType() {
  // Properties, not plain fields, so that a scenario or inspector write reaches live voices.
  static const ComponentType type = ComponentType::Builder<AudioSource>("AudioSource")
                                        .Field("clip", &AudioSource::clip)
                                        .Property("loop", &AudioSource::Loop, &AudioSource::SetLoop)
                                        .Property("mute", &AudioSource::Mute, &AudioSource::SetMute)
                                        .Property("pitch", &AudioSource::Pitch, &AudioSource::SetPitch)
                                        .Property("volume", &AudioSource::Volume, &AudioSource::SetVolume)
                                        .Property("spatialBlend", &AudioSource::SpatialBlend,
                                                  &AudioSource::SetSpatialBlend)
                                        .Field("playOnAwake", &AudioSource::playOnAwake)
                                        .Operation("Play", &AudioSource::Play)
                                        .Operation("Stop", &AudioSource::Stop)
                                        .Build();
  return type;
}

IAudioOutput* AudioSource::Output() const { return GetHost().Find<IAudioOutput>(); }

// The loop flag comes from the caller because one-shots pass false even when loop is set;
// otherwise they would never end.
VoiceSettings AudioSource::Settings(bool looping) const {
  return VoiceSettings{.loop = looping, .mute = mute, .pitch = pitch, .volume = volume, .spatialBlend = spatialBlend};
}

namespace {
// Drops the entries whose voices have ended; erases in place, so nothing is allocated.
template <class List>
void PruneFinished(List& list, const IAudioOutput& out) {
  std::erase_if(list, [&](const auto& shot) { return !out.IsPlaying(shot.voice); });
}
}  // namespace

void AudioSource::PlayOneShot(const AudioClip& oneShotClip) {
  if (!IsActiveAndEnabled()) {
    Log::Warning("Can not play a disabled audio source: " + Owner().Path());
    return;
  }
  IAudioOutput* out = Output();
  if (!out) return;
  // Ended voices leave the list only here and in PushSettings, so pruning before each start keeps
  // it from growing with every shot.
  PruneFinished(oneShots_, *out);
  IAudioOutput::VoiceId voice = out->Play(oneShotClip, Settings(false));
  // Voice 0 means the output started nothing, so the shot is neither listed nor counted.
  if (voice == 0) return;
  if (oneShots_.capacity() == 0) oneShots_.reserve(4);
  // Only the clip's address is kept, so the clip must outlive its entries here and in the play
  // counts.
  oneShots_.push_back(OneShot{voice, &oneShotClip});
  CountPlay(oneShotClip);
}

// Clips are matched by address, not by name: two clips of the same name get separate counts.
void AudioSource::CountPlay(const AudioClip& played) {
  for (PlayCount& p : playCounts_)
    if (p.clip == &played) {
      ++p.count;
      return;
    }
  playCounts_.push_back({&played, 1});
}

void AudioSource::Play() {
  if (!IsActiveAndEnabled()) {
    Log::Warning("Can not play a disabled audio source: " + Owner().Path());
    return;
  }
  IAudioOutput* out = Output();
  if (!out) return;
  // The old voice is stopped before its id is overwritten, since nothing could stop it afterwards.
  // With no clip set, Play therefore just ends the main voice.
  if (mainVoice_ != 0) out->Stop(mainVoice_);
  mainVoice_ = 0;
  if (AudioClip* c = clip.Get()) {
    mainVoice_ = out->Play(*c, Settings(loop));
    if (mainVoice_ != 0) CountPlay(*c);
  }
}

void AudioSource::Stop() {
  if (mainVoice_ == 0) return;
  if (IAudioOutput* out = Output()) out->Stop(mainVoice_);
  mainVoice_ = 0;
}

bool AudioSource::IsPlaying() const {
  if (mainVoice_ == 0) return false;
  IAudioOutput* out = Output();
  return out && out->IsPlaying(mainVoice_);
}

bool AudioSource::IsPlayingAnything() const {
  if (IsPlaying()) return true;
  if (oneShots_.empty()) return false;
  IAudioOutput* out = Output();
  return out && std::any_of(oneShots_.begin(), oneShots_.end(),
                            [&](const OneShot& s) { return out->IsPlaying(s.voice); });
}

// Lists one entry per voice in starting order, so a clip started twice and still sounding appears
// twice.
std::vector<const AudioClip*> AudioSource::PlayingOneShots() const {
  std::vector<const AudioClip*> playing;
  if (oneShots_.empty()) return playing;
  IAudioOutput* out = Output();
  if (!out) return playing;
  for (const OneShot& s : oneShots_)
    if (out->IsPlaying(s.voice)) playing.push_back(s.clip);
  return playing;
}

void AudioSource::SetLoop(bool value) {
  loop = value;
  PushSettings();
}

void AudioSource::SetMute(bool value) {
  mute = value;
  PushSettings();
}

void AudioSource::SetPitch(float value) {
  pitch = value;
  PushSettings();
}

void AudioSource::SetVolume(float value) {
  volume = value;
  PushSettings();
}

void AudioSource::SetSpatialBlend(float value) {
  spatialBlend = value;
  PushSettings();
}

void AudioSource::PushSettings() {
  // A source with no voices may not be attached yet (a level file's values arrive first).
  if (mainVoice_ == 0 && oneShots_.empty()) return;
  IAudioOutput* out = Output();
  if (!out) return;
  if (mainVoice_ != 0) out->Update(mainVoice_, Settings(loop));
  // Pruned first, so that no update goes to one-shots that have already ended.
  PruneFinished(oneShots_, *out);
  for (const OneShot& s : oneShots_) out->Update(s.voice, Settings(false));
}

void AudioSource::StopAll() {
  if (mainVoice_ == 0 && oneShots_.empty()) return;
  if (IAudioOutput* out = Output()) {
    if (mainVoice_ != 0) out->Stop(mainVoice_);
    for (const OneShot& s : oneShots_) out->Stop(s.voice);
  }
  // The ids are dropped even when no output was found, so the source never holds voices from
  // before it was disabled.
  mainVoice_ = 0;
  oneShots_.clear();
}

void AudioSource::OnEnable() {
  // Room for the counts of a few clips, so that a first play in a frame allocates nothing.
  if (playCounts_.capacity() == 0) playCounts_.reserve(4);
  // Runs on each enabling, not just the first: switching the object off and on starts the clip
  // again from its beginning.
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { StopAll(); }

void AudioSource::OnDestroy() { StopAll(); }

}  // namespace seeker
