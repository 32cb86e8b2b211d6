/*
 * Plays scene-wide sounds through AudioSource components, using only clips found by name in a
 * table loaded from the Sounds folder. OnCreate publishes the player in its Instance slot and then
 * fills the table, sharing the last complete one when the listed assets still match. A play
 * request passes CheckClip or CheckClipName, which give back the table's own clip, and goes on to
 * the one-shot source, the main loop source or a loop object made for a postfix. A delayed main
 * loop waits in fields that OnFrame counts down before sending it through PlayLoopSound again.
 */
#include "audio/audio_players.h"

#include <stdexcept>

#include "core/kernel/log.h"
#include "core/services/asset_store.h"

namespace seeker {

namespace {

// The delayed main loop fires from the per-frame step, which must not allocate.
const std::string kNoPostfix;

std::string Who(const Component& player) { return player.GetType().Name() + " \"" + player.Owner().Path() + "\": "; }

void WarnNotAttached() { Log::Warning("Audioclip not attached to script"); }

// A name the table lacks and a name whose clip has since been destroyed end in the same warning
// and null.
AudioClip* Lookup(const detail::SoundTable& sounds, std::string_view name) {
  if (auto it = sounds.find(name); it != sounds.end())
    if (AudioClip* clip = it->second.Get()) return clip;
  Log::Warning("Can't find audioclip with name : " + std::string(name));
  return nullptr;
}

// The last table built without a problem, and the clips it was built from. A
// player whose host lists the same live clips under the same names shares it.
struct BuiltTable {
  const IAssets* assets = nullptr;
  // Compared by address and never dereferenced, so pointers to assets that are gone do no harm
  // here.
  std::vector<Asset*> listed;
  std::shared_ptr<const detail::SoundTable::Map> map;

  // The vector comparison also covers order: the same assets listed in another order do not fit,
  // and the table is built again.
  bool Fits(const IAssets* from, const std::vector<Asset*>& all) const {
    if (!map || from != assets || all != listed) return false;
    // The same addresses may hold other clips by now: the handles tell.
    for (const auto& [name, clip] : *map) {
      AudioClip* c = clip.Get();
      if (!c || c->Name() != name) return false;
    }
    return true;
  }
};

// One table for the whole process, shared by both kinds of player; GetAllSounds updates it through
// the returned reference.
BuiltTable& LastTable() {
  static BuiltTable table;
  return table;
}

// Silenced now rather than at the frame's end, when the scene frees the object.
void DestroyLoopObject(Scene& scene, SceneObject& object) {
  if (auto* source = object.GetComponent<AudioSource>()) source->Stop();
  scene.Destroy(object);
}

}  // namespace

namespace detail {

// ------------------------------------------------------------ SoundTablePlayer

const SoundTable::Map& SoundTable::Clips() const {
  // One shared empty map, so that begin(), find() and end() on a table without a map give
  // iterators of the same container and can be compared.
  static const Map none;
  return map_ ? *map_ : none;
}

// Only the name is checked: the returned handle may belong to a clip that no longer exists, so its
// Get() can still give null.
const Handle<AudioClip>& SoundTable::at(std::string_view name) const {
  auto it = find(name);
  if (it == end()) throw std::out_of_range("no sound \"" + std::string(name) + "\"");
  return it->second;
}

// Without an asset service or without any listed asset, `sounds` keeps what it held before, which
// is an empty table at creation.
void SoundTablePlayer::GetAllSounds() {
  IAssets* assets = GetHost().Find<IAssets>();
  if (!assets) {
    Log::Error(Who(*this) + "the host provides no assets; no sounds loaded");
    return;
  }
  std::vector<Asset*> all = assets->LoadAll("Sounds");
  if (all.empty()) {
    Log::Warning("Can't find sounds in dir _assets/Resources/Sounds_!");
    return;
  }
  BuiltTable& last = LastTable();
  if (last.Fits(assets, all)) {
    sounds = SoundTable(last.map);
    return;
  }
  auto map = std::make_shared<SoundTable::Map>();
  // A bad asset ends the loading; the clips added before it stay.
  for (Asset* asset : all) {
    // A null entry also casts to null, so it takes the error path below, where the message falls
    // back to an empty name.
    auto* clip = dynamic_cast<AudioClip*>(asset);
    if (!clip) {
      Log::Error(Who(*this) + "asset \"" + (asset ? asset->Name() : std::string()) +
                 "\" of Sounds is not an audio clip; sound loading stops there");
      sounds = SoundTable(std::move(map));
      return;
    }
    // emplace leaves an existing entry alone, so the first clip of a name wins. Clips named A, B,
    // A, C give a table of A and B: the second A ends the loading and C is never reached.
    if (!map->emplace(clip->Name(), Handle<AudioClip>(clip)).second) {
      Log::Error(Who(*this) + "asset \"" + clip->Name() +
                 "\" of Sounds has the name of a clip loaded before it; sound loading stops there");
      sounds = SoundTable(std::move(map));
      return;
    }
  }
  // Reached only when every asset was accepted. A partial table is not remembered here, so the
  // next player goes through the list again and logs the problem itself.
  last.assets = assets;
  last.listed = std::move(all);
  // Copied before the move below, so that the remembered table and this player's `sounds` own the
  // same map.
  last.map = map;
  sounds = SoundTable(std::move(map));
}

// The argument serves only for its name. The clip returned is the table's, which may be a
// different object bearing the same name.
AudioClip* SoundTablePlayer::CheckClip(const AudioClip* clip) const {
  if (!clip || !clip->IsAlive()) {
    WarnNotAttached();
    return nullptr;
  }
  return Lookup(sounds, clip->Name());
}

AudioClip* SoundTablePlayer::CheckClipName(std::string_view clipName) const {
  if (clipName.empty()) {
    WarnNotAttached();
    return nullptr;
  }
  return Lookup(sounds, clipName);
}

// WasSet tells a source that was assigned and later destroyed from a field that was never filled
// in; both give null.
AudioSource* SoundTablePlayer::Require(const Handle<AudioSource>& source, std::string_view field) const {
  if (AudioSource* s = source.Get()) return s;
  Log::Error(Who(*this) + std::string(field) +
             (source.WasSet() ? " refers to a destroyed audio source" : " is not set"));
  return nullptr;
}

void SoundTablePlayer::PlayOnOneShotSource(AudioClip& clip) {
  if (AudioSource* source = Require(oneShotSoundsSource, "oneShotSoundsSource")) source->PlayOneShot(clip);
}

void SoundTablePlayer::StartMainLoop(AudioClip& clip) {
  AudioSource* source = Require(loopSoundSource, "loopSoundSource");
  // A request made while the source plays is dropped without a log line; to change the loop,
  // callers stop it first.
  if (!source || source->IsPlaying()) return;
  source->SetClip(&clip);
  source->SetLoop(true);
  source->Play();
}

void SoundTablePlayer::StopMainLoop() {
  AudioSource* source = Require(loopSoundSource, "loopSoundSource");
  if (!source) return;
  source->Stop();
  source->SetLoop(false);
  source->SetClip(nullptr);
}

// An entry without a live source is logged by its index and skipped, so the entries after it still
// get the flag.
void SoundTablePlayer::MuteSounds(bool flag) {
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (AudioSource* source = sources[i].Get())
      source->SetMute(flag);
    else
      Log::Error(Who(*this) + "sources[" + std::to_string(i) + "] is not set");
  }
}

// ---------------------------------------------------------- LoopingSoundPlayer

void LoopingSoundPlayer::PlayLoopSound(AudioClip* clip, float delay, const std::string& postfix) {
  AudioClip* tableClip = CheckClip(clip);
  if (!tableClip) return;
  // Negative and NaN delays come in here too: they replace a pending request but never fire. The
  // caller's clip is stored rather than the table's, since the name is looked up again when the
  // delay ends. An unknown clip has already returned above and leaves a pending request as it was.
  if (delay != 0) {
    // The postfix is ignored: a delayed loop always goes to the main loop source.
    delayedLoopClip = Handle<AudioClip>(clip);
    delayedLoopPlay = delay;
    canStop = true;
    delayedLoopFrame_ = GetTime().frameCount;
    return;
  }
  if (!postfix.empty()) {
    CreateLoopObject(*tableClip, postfix);
    return;
  }
  StartMainLoop(*tableClip);
}

void LoopingSoundPlayer::OnFrame() {
  // Written so that a NaN delay never counts down, and a request made earlier in
  // this frame waits for the next one.
  if (!(delayedLoopPlay > 0) || !canStop || GetTime().frameCount == delayedLoopFrame_) return;
  // With a delay of 0.05 requested in frame 10 and steps of 0.02, frame 10 is skipped, frames 11
  // and 12 leave about 0.03 and 0.01, and frame 13 goes below zero and starts the loop.
  delayedLoopPlay -= GetTime().deltaTime;
  if (delayedLoopPlay > 0) return;
  delayedLoopPlay = 0;
  // If the clip was destroyed during the wait, Get() gives null and CheckClip only warns. If the
  // main loop source is already playing by now, StartMainLoop drops the request.
  PlayLoopSound(delayedLoopClip.Get(), 0, kNoPostfix);
}

void LoopingSoundPlayer::CreateLoopObject(AudioClip& clip, const std::string& postfix) {
  // A second loop under the same postfix replaces the first, so no source is left unreachable.
  if (auto old = loopObjectsList.find(postfix); old != loopObjectsList.end())
    if (SceneObject* object = old->second.Get()) DestroyLoopObject(GetScene(), *object);
  SceneObject& object = GetScene().CreateObject("LoopSoundObject_" + postfix, &Owner());
  auto& source = object.AddComponent<AudioSource>();
  source.SetClip(&clip);
  source.SetLoop(true);
  source.Play();
  // Overwrites the handle of a replaced loop, which a plain insert would leave in the map.
  loopObjectsList.insert_or_assign(postfix, Handle<SceneObject>(&object));
}

void LoopingSoundPlayer::StopLoopSound(const std::string& postfix) {
  if (postfix.empty()) {
    StopMainLoop();
    // Runs even when the main loop source is missing, so a pending delayed loop is cancelled in
    // that case as well.
    if (canStop) StopDelayedSound();
    return;
  }
  auto it = loopObjectsList.find(postfix);
  if (it == loopObjectsList.end()) return;
  if (SceneObject* object = it->second.Get()) DestroyLoopObject(GetScene(), *object);
  // The entry goes even if its object was already destroyed elsewhere, so no dead handle stays
  // under the postfix.
  loopObjectsList.erase(it);
}

void LoopingSoundPlayer::StopDelayedSound() {
  delayedLoopClip.Reset();
  canStop = false;
  delayedLoopPlay = 0;
}

void LoopingSoundPlayer::SetLoopPitch(float value) {
  if (AudioSource* source = Require(loopSoundSource, "loopSoundSource")) source->SetPitch(value);
}

// A missing main loop source is logged but does not keep the loop objects from getting the volume.
// CreateLoopObject sets no volume, so loops created later do not take this value over.
void LoopingSoundPlayer::SetLoopVolume(float value) {
  if (AudioSource* source = Require(loopSoundSource, "loopSoundSource")) source->SetVolume(value);
  for (const auto& [postfix, handle] : loopObjectsList)
    if (SceneObject* object = handle.Get())
      if (auto* source = object->GetComponent<AudioSource>()) source->SetVolume(value);
}

void LoopingSoundPlayer::BoundPlayLoopSound(Handle<AudioClip> clip, float delay, std::string postfix) {
  PlayLoopSound(clip.Get(), delay, postfix);
}

}  // namespace detail

// ---------------------------------------------------------------- AudioPlayer1

void AudioPlayer1::OnCreate() {
  Instance.Set(this);
  GetAllSounds();
}

void AudioPlayer1::PlaySound(const std::string& clipName) {
  if (AudioClip* clip = CheckClipName(clipName)) PlayOnOneShotSource(*clip);
}

void AudioPlayer1::PlaySound(AudioClip* clip) {
  if (AudioClip* tableClip = CheckClip(clip)) PlayOnOneShotSource(*tableClip);
}

void AudioPlayer1::PlayLoopSound(AudioClip* clip) {
  if (AudioClip* tableClip = CheckClip(clip)) StartMainLoop(*tableClip);
}

void AudioPlayer1::StopLoopSound() { StopMainLoop(); }

void AudioPlayer1::BoundPlaySound(Handle<AudioClip> clip) { PlaySound(clip.Get()); }
void AudioPlayer1::BoundPlayLoopSound(Handle<AudioClip> clip) { PlayLoopSound(clip.Get()); }

const ComponentType& AudioPlayer1::StaticType() {
  using P = AudioPlayer1;
  using detail::Member;
  // Built once, on the first call. PlaySound is registered twice, by clip name and by clip handle;
  // the static_cast picks the string overload, and the handle version goes through its Bound
  // wrapper.
  static const ComponentType type =
      ComponentType::Builder<P>("AudioPlayer1")
          .Field("oneShotSoundsSource", Member<P>(&P::oneShotSoundsSource))
          .Field("loopSoundSource", Member<P>(&P::loopSoundSource))
          .Field("sources", Member<P>(&P::sources))
          .Field("isSoundMuted", Member<P>(&P::isSoundMuted))
          .Operation("PlaySound", static_cast<void (P::*)(const std::string&)>(&P::PlaySound))
          .Operation("PlaySound", &P::BoundPlaySound)
          .Operation("PlayLoopSound", &P::BoundPlayLoopSound)
          .Operation("StopLoopSound", &P::StopLoopSound)
          .Operation("MuteSounds", Member<P>(&P::MuteSounds))
          .Build();
  return type;
}

// ---------------------------------------------------------------- AudioPlayer2

void AudioPlayer2::OnCreate() {
  Instance.Set(this);
  GetAllSounds();
}

void AudioPlayer2::PlaySound(AudioClip* clip) {
  if (AudioClip* tableClip = CheckClip(clip)) PlayOnOneShotSource(*tableClip);
}

void AudioPlayer2::BoundPlaySound(Handle<AudioClip> clip) { PlaySound(clip.Get()); }

const ComponentType& AudioPlayer2::StaticType() {
  // Fields and loop operations come from the shared LoopingType; only the PlaySound wrapper is
  // this class's own.
  static const ComponentType type = LoopingType<AudioPlayer2>("AudioPlayer2", &AudioPlayer2::BoundPlaySound);
  return type;
}

}  // namespace seeker
