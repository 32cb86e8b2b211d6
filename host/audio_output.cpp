/*
 * Plays audio clips and tracks each playing one as a voice, either through OpenAL or through an
 * output that makes no sound and only counts time. Both outputs answer the same calls: playing a
 * clip gives a voice id, later calls name the voice by that id, and a regular advance clears out
 * voices that have ended. OpenAL's functions sit in one table filled on the first request for a
 * device, and that must succeed before an OpenAL output is built. The creation functions at the
 * end pick an output from the caller's choice and an environment variable, falling back to silence
 * when no device can be opened.
 */
#include "host/audio_output.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <unordered_map>

#include "core/kernel/log.h"
#include "host/assets.h"

namespace seeker {

namespace {

// OpenAL is opened when a device is first asked for: a run that stays silent (every
// headless run) loads neither the library nor the sound systems it links.
#define SEEKER_OPENAL_FUNCTIONS(X) \
  X(alBufferData) X(alDeleteBuffers) X(alDeleteSources) X(alGenBuffers) X(alGenSources) \
  X(alGetError) X(alGetSourcei) X(alSource3f) X(alSourcePlay) X(alSourceStop) X(alSourcef) \
  X(alSourcei) X(alcCloseDevice) X(alcCreateContext) X(alcDestroyContext) X(alcGetCurrentContext) \
  X(alcGetString) X(alcMakeContextCurrent) X(alcOpenDevice)

// One pointer per listed function, typed from the OpenAL headers. A function added to the list
// above gets its member, its linking and its lookup from the same entry.
struct OpenAlApi {
#define SEEKER_OPENAL_MEMBER(name) decltype(&::name) name = nullptr;
  SEEKER_OPENAL_FUNCTIONS(SEEKER_OPENAL_MEMBER)
#undef SEEKER_OPENAL_MEMBER
};

// The library's functions, or null (with the reason) when it does not load.
const OpenAlApi* LoadOpenAl(std::string& why) {
  // These statics are set up once, on the first call, so a failed load is remembered and not tried
  // again. The table and the reason stand before the flag because its initialiser writes to both.
  static OpenAlApi api;
  static std::string failure;
  static const bool loaded = [] {
#ifdef __EMSCRIPTEN__
    // The browser's OpenAL (on Web Audio) is linked in: there is nothing to open.
#define SEEKER_OPENAL_LINKED(name) api.name = &::name;
    SEEKER_OPENAL_FUNCTIONS(SEEKER_OPENAL_LINKED)
#undef SEEKER_OPENAL_LINKED
    return true;
#endif
    constexpr const char* kLibrary = "libopenal.so.1";
    // The handle is never closed, since the pointers in the table must stay valid for the rest of
    // the run.
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* reason = dlerror();
      failure = std::string("the audio library ") + kLibrary + " does not load" +
                (reason ? std::string(" (") + reason + ")" : std::string());
      return false;
    }
// One missing function fails the whole load, so callers given a table need not check its single
// pointers.
#define SEEKER_OPENAL_LOOKUP(name)                                              \
  api.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));        \
  if (!api.name) {                                                              \
    failure = std::string("the audio library ") + kLibrary + " has no " #name;  \
    return false;                                                               \
  }
    SEEKER_OPENAL_FUNCTIONS(SEEKER_OPENAL_LOOKUP)
#undef SEEKER_OPENAL_LOOKUP
    return true;
  }();
  if (!loaded) why = failure;
  return loaded ? &api : nullptr;
}

// Only once LoadOpenAl succeeded: every OpenAL output is made after it.
const OpenAlApi& Al() {
  // The result is dereferenced unchecked: calling this after a failed load would follow a null
  // pointer.
  std::string ignored;
  return *LoadOpenAl(ignored);
}

// The outputs made here, so that LiveVoices can read them.
class ListedOutput : public IAudioOutput {
 public:
  virtual void ListVoices(std::vector<VoiceInfo>& out) const = 0;
};

VoiceInfo MakeInfo(IAudioOutput::VoiceId id, const AudioClip& clip, const VoiceSettings& s) {
  return VoiceInfo{.id = id,
                   .clip = clip.Name(),
                   .loop = s.loop,
                   .mute = s.mute,
                   .pitch = s.pitch,
                   .volume = s.volume,
                   .spatialBlend = s.spatialBlend};
}

// Leaves the id and the clip name alone, as they stay fixed for the life of a voice.
void CopySettings(VoiceInfo& info, const VoiceSettings& s) {
  info.loop = s.loop;
  info.mute = s.mute;
  info.pitch = s.pitch;
  info.volume = s.volume;
  info.spatialBlend = s.spatialBlend;
}

// ---------------------------------------------------------------------------------------------

class SilentOutput final : public ListedOutput {
 public:
  SilentOutput() { voices_.reserve(16); }

  // The id is raised before use, so the first voice gets 1. The clip's length is copied here, and
  // the clip itself is not consulted again.
  VoiceId Play(const AudioClip& clip, const VoiceSettings& settings) override {
    voices_.push_back(Voice{MakeInfo(++lastId_, clip, settings), clip.Length(), 0.0});
    return lastId_;
  }

  void Stop(VoiceId voice) override {
    std::erase_if(voices_, [voice](const Voice& v) { return v.info.id == voice; });
  }

  bool IsPlaying(VoiceId voice) const override { return Find(voice) != nullptr; }

  void Update(VoiceId voice, const VoiceSettings& settings) override {
    if (Voice* v = Find(voice)) CopySettings(v->info, settings);
  }

  void Advance(float seconds) override {
    // A negative step counts as zero, so a voice never moves backwards.
    const double step = std::max(0.0f, seconds);
    for (Voice& v : voices_) {
      // A voice with no forward pitch stands still and keeps its place until an update raises the
      // pitch.
      if (v.info.pitch <= 0) continue;
      // Pitch scales the speed: at pitch 1.5 a 2-second clip stands at 1.5 after one second and at
      // 3.0 after two. A looping voice then wraps to 1.0, while any other is removed below.
      v.position += step * v.info.pitch;
      // Kept inside the clip, so that clearing the loop flag ends the voice at this pass's end.
      if (v.info.loop && v.length > 0) v.position = std::fmod(v.position, v.length);
    }
    // The tolerance absorbs the rounding of float frame steps that should sum to the length.
    std::erase_if(voices_, [](const Voice& v) { return !v.info.loop && v.position >= v.length - 1e-6; });
  }

  void ListVoices(std::vector<VoiceInfo>& out) const override {
    for (const Voice& v : voices_) out.push_back(v.info);
  }

 private:
  struct Voice {
    VoiceInfo info;
    double length;    // seconds
    double position;  // seconds into the clip
  };

  Voice* Find(VoiceId id) {
    for (Voice& v : voices_)
      if (v.info.id == id) return &v;
    return nullptr;
  }
  // Shares the search above; the cast adds no way to write, because the result is handed back as
  // const.
  const Voice* Find(VoiceId id) const { return const_cast<SilentOutput*>(this)->Find(id); }

  std::vector<Voice> voices_;
  VoiceId lastId_ = 0;
};

// ---------------------------------------------------------------------------------------------

class OpenAlOutput final : public ListedOutput {
 public:
  // Takes over the device and the context; the destructor releases both.
  OpenAlOutput(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
    voices_.reserve(32);
    freeSources_.reserve(32);
  }

  ~OpenAlOutput() override {
    MakeCurrent();
    // Sources are stopped and detached first, because OpenAL refuses to delete a buffer that a
    // source still holds. Recycling also gathers every source in the free list, so one call
    // deletes them all.
    for (const Voice& v : voices_) Recycle(v.source);
    voices_.clear();
    if (!freeSources_.empty()) Al().alDeleteSources(static_cast<ALsizei>(freeSources_.size()), freeSources_.data());
    for (auto& [clip, cached] : buffers_) Al().alDeleteBuffers(1, &cached.buffer);
    // The context is let go before it is destroyed, and destroyed before its device is closed.
    // Another output's current context is left in place.
    if (Al().alcGetCurrentContext() == context_) Al().alcMakeContextCurrent(nullptr);
    Al().alcDestroyContext(context_);
    Al().alcCloseDevice(device_);
  }

  VoiceId Play(const AudioClip& clip, const VoiceSettings& settings) override {
    MakeCurrent();
    // The buffer comes before the source: if it fails, no source has been taken that would then
    // belong to neither the voices nor the free list.
    ALuint buffer = BufferFor(clip);
    if (buffer == 0) return 0;
    ALuint source = TakeSource();
    if (source == 0) return 0;
    Al().alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    Apply(source, settings);
    Al().alSourcePlay(source);
    voices_.push_back(Voice{MakeInfo(++lastId_, clip, settings), source, buffer});
    return lastId_;
  }

  void Stop(VoiceId voice) override {
    MakeCurrent();
    auto it = std::find_if(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.info.id == voice; });
    if (it == voices_.end()) return;
    Recycle(it->source);
    voices_.erase(it);
  }

  // Asks the device, so a voice that has run out reads as ended even before the next advance
  // removes it.
  bool IsPlaying(VoiceId voice) const override {
    const Voice* v = Find(voice);
    return v && SourcePlays(v->source);
  }

  void Update(VoiceId voice, const VoiceSettings& settings) override {
    Voice* v = Find(voice);
    if (!v) return;
    MakeCurrent();
    CopySettings(v->info, settings);
    Apply(v->source, settings);
  }

  // The device keeps its own time; a frame only hands finished sources back to the pool.
  void Advance(float) override {
    MakeCurrent();
    std::erase_if(voices_, [this](const Voice& v) {
      if (SourcePlays(v.source)) return false;
      Recycle(v.source);
      return true;
    });
  }

  void ListVoices(std::vector<VoiceInfo>& out) const override {
    for (const Voice& v : voices_)
      if (SourcePlays(v.source)) out.push_back(v.info);
  }

 private:
  // The buffer is kept beside the source so that dropping a buffer can find the voices still using
  // it.
  struct Voice {
    VoiceInfo info;
    ALuint source;
    ALuint buffer;
  };
  struct CachedBuffer {
    ALuint buffer = 0;
    // The clip's liveness: a new clip at a dead one's address must not get its sound.
    std::shared_ptr<detail::Liveness> token;
  };

  // OpenAL calls act on whichever context is current, and that may belong to another output, so
  // methods call this before touching sources or buffers.
  void MakeCurrent() const {
    if (Al().alcGetCurrentContext() != context_) Al().alcMakeContextCurrent(context_);
  }

  bool SourcePlays(ALuint source) const {
    MakeCurrent();
    // Starts as stopped, so a query that fails and writes nothing reads as not playing.
    ALint state = AL_STOPPED;
    Al().alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
  }

  Voice* Find(VoiceId id) {
    for (Voice& v : voices_)
      if (v.info.id == id) return &v;
    return nullptr;
  }
  const Voice* Find(VoiceId id) const { return const_cast<OpenAlOutput*>(this)->Find(id); }

  static void Apply(ALuint source, const VoiceSettings& s) {
    Al().alSourcef(source, AL_PITCH, std::max(s.pitch, 0.0f));
    // Muting only sets the gain to zero: the voice runs on, and unmuting picks it up where it
    // would have been. A volume of 1.5 plays as 1.
    Al().alSourcef(source, AL_GAIN, s.mute ? 0.0f : std::clamp(s.volume, 0.0f, 1.0f));
    Al().alSourcei(source, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
  }

  ALuint TakeSource() {
    if (!freeSources_.empty()) {
      ALuint s = freeSources_.back();
      freeSources_.pop_back();
      return s;
    }
    // Reading the error also clears it, so the check below sees only what making the source
    // caused.
    Al().alGetError();
    ALuint s = 0;
    Al().alGenSources(1, &s);
    if (Al().alGetError() != AL_NO_ERROR) {
      if (!warnedOutOfSources_) Log::Warning("Audio: the device has no free voice; a sound is dropped");
      warnedOutOfSources_ = true;
      return 0;
    }
    // Every voice is heard as a plain two-dimensional sound, centred on the listener.
    Al().alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    Al().alSource3f(s, AL_POSITION, 0, 0, 0);
    Al().alSourcef(s, AL_ROLLOFF_FACTOR, 0);
    return s;
  }

  // Detaching the buffer lets it be deleted later. The caller must also remove the voice that held
  // this source, or two voices could end up sharing it.
  void Recycle(ALuint source) {
    Al().alSourceStop(source);
    Al().alSourcei(source, AL_BUFFER, 0);
    freeSources_.push_back(source);
  }

  // Uploads a clip's samples on first play and reuses them afterwards. Returns 0 on failure and
  // caches nothing, so the next play tries again.
  ALuint BufferFor(const AudioClip& clip) {
    auto it = buffers_.find(&clip);
    if (it != buffers_.end()) {
      if (it->second.token->alive) return it->second.buffer;
      // The clip that was cached at this address is gone, so its sound is dropped and the new clip
      // is uploaded below.
      DropBuffer(it);
    }
    ALuint buffer = 0;
    Al().alGetError();
    Al().alGenBuffers(1, &buffer);
    if (Al().alGetError() != AL_NO_ERROR) {
      Log::Error("Audio: cannot make a buffer for clip \"" + clip.Name() + "\"");
      return 0;
    }
    const auto* wav = dynamic_cast<const WavClip*>(&clip);
    ALenum format = 0;
    if (wav) format = wav->Channels() == 1 ? AL_FORMAT_MONO16 : wav->Channels() == 2 ? AL_FORMAT_STEREO16 : 0;
    if (wav && format != 0 && !wav->Samples().empty()) {
      const auto& samples = wav->Samples();
      Al().alBufferData(buffer, format, samples.data(), static_cast<ALsizei>(samples.size() * sizeof(std::int16_t)),
                   wav->SampleRate());
    } else {
      // No samples to play (a clip that is not a WAV file): silence of the clip's length keeps its timing.
      if (wav && format == 0)
        Log::Warning("Audio: clip \"" + clip.Name() + "\" has " + std::to_string(wav->Channels()) +
                     " channels (1 or 2 play); it plays silent");
      constexpr int kRate = 8000;
      // A half-second clip gives 4000 zero samples; a clip of length 0 still gets one, so the
      // upload is never empty.
      std::vector<std::int16_t> silence(std::max<std::size_t>(1, std::lround(clip.Length() * kRate)), 0);
      Al().alBufferData(buffer, AL_FORMAT_MONO16, silence.data(),
                   static_cast<ALsizei>(silence.size() * sizeof(std::int16_t)), kRate);
    }
    // Covers both uploads above. The buffer is not in the cache yet, so it must be deleted here or
    // it would be lost.
    if (Al().alGetError() != AL_NO_ERROR) {
      Log::Error("Audio: the device refuses the samples of clip \"" + clip.Name() + "\"");
      Al().alDeleteBuffers(1, &buffer);
      return 0;
    }
    // The shared token outlives the clip, so its flag can still be read after the clip has gone.
    buffers_[&clip] = CachedBuffer{buffer, clip.Token()};
    return buffer;
  }

  // Ends every voice still playing this buffer, since it cannot be deleted while a source holds
  // it.
  void DropBuffer(std::unordered_map<const AudioClip*, CachedBuffer>::iterator it) {
    ALuint buffer = it->second.buffer;
    std::erase_if(voices_, [&](const Voice& v) {
      if (v.buffer != buffer) return false;
      Recycle(v.source);
      return true;
    });
    Al().alDeleteBuffers(1, &buffer);
    buffers_.erase(it);
  }

  ALCdevice* device_;
  ALCcontext* context_;
  std::vector<Voice> voices_;
  std::vector<ALuint> freeSources_;
  std::unordered_map<const AudioClip*, CachedBuffer> buffers_;
  VoiceId lastId_ = 0;
  bool warnedOutOfSources_ = false;
};

// An unset variable and an empty one give the same empty view.
std::string_view AudioSetting() {
  const char* value = std::getenv("SEEKER_AUDIO");
  return value ? std::string_view(value) : std::string_view();
}

}  // namespace

std::unique_ptr<IAudioOutput> CreateSilentAudioOutput() { return std::make_unique<SilentOutput>(); }

// Each failing step undoes the ones before it in reverse order, then gives null and, if the caller
// passed a string, the reason.
std::unique_ptr<IAudioOutput> CreateOpenAlAudioOutput(std::string* error) {
  auto fail = [&](std::string reason) -> std::unique_ptr<IAudioOutput> {
    if (error) *error = std::move(reason);
    return nullptr;
  };
  std::string why;
  if (!LoadOpenAl(why)) return fail(why);
  ALCdevice* device = Al().alcOpenDevice(nullptr);
  if (!device) {
    // A default device name means a device is known but does not open; without one, none is
    // reported as present.
    const ALCchar* name = Al().alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
    return fail(name && *name ? "the audio device \"" + std::string(name) + "\" does not open"
                              : std::string("no audio device is present"));
  }
  ALCcontext* context = Al().alcCreateContext(device, nullptr);
  if (!context) {
    Al().alcCloseDevice(device);
    return fail("the audio device opens but gives no context");
  }
  if (!Al().alcMakeContextCurrent(context)) {
    Al().alcDestroyContext(context);
    Al().alcCloseDevice(device);
    return fail("the audio context cannot be made current");
  }
  return std::make_unique<OpenAlOutput>(device, context);
}

std::unique_ptr<IAudioOutput> CreateAudioOutput() {
  std::string_view setting = AudioSetting();
  if (setting == "silent") return CreateSilentAudioOutput();
  // An unknown value is only warned about; the device is then tried as if the variable were unset.
  if (!setting.empty() && setting != "openal")
    Log::Warning("SEEKER_AUDIO=" + std::string(setting) + " is neither \"silent\" nor \"openal\"; ignored");
  std::string error;
  if (auto out = CreateOpenAlAudioOutput(&error)) return out;
  Log::Info("Audio: " + error + "; sound is silent");
  return CreateSilentAudioOutput();
}

// A headless run stays silent unless the variable asks for OpenAL by name, and even then it falls
// back to silence if no device opens.
AudioChoice HeadlessAudioChoice() { return AudioSetting() == "openal" ? AudioChoice::Automatic : AudioChoice::Silent; }

std::unique_ptr<IAudioOutput> CreateAudioOutput(AudioChoice choice) {
  return choice == AudioChoice::Silent ? CreateSilentAudioOutput() : CreateAudioOutput();
}

std::vector<VoiceInfo> LiveVoices(const IAudioOutput& output) {
  std::vector<VoiceInfo> voices;
  // An output of a class not made here yields an empty list.
  if (const auto* listed = dynamic_cast<const ListedOutput*>(&output)) listed->ListVoices(voices);
  return voices;
}

}  // namespace seeker
