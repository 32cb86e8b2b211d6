#pragma once
// Audio outputs: a silent one that keeps time by the frame clock (headless runs,
// tests, CI), and one on OpenAL Soft for a real device.

#include <memory>
#include <string>
#include <vector>

#include "core/components/audio_source.h"

namespace seeker {

/// A voice that is playing, for scenario output and tests.
struct VoiceInfo {
  IAudioOutput::VoiceId id = 0;
  std::string clip;  ///< the clip's name
  bool loop = false;
  bool mute = false;
  float pitch = 1;
  float volume = 1;
  float spatialBlend = 0;
};

/// Plays nothing, but a voice plays for exactly as long as a device would: a clip's
/// length divided by the pitch, in seconds passed to Advance (a looping voice, until
/// stopped). A pitch of 0 or below holds the voice where it is.
std::unique_ptr<IAudioOutput> CreateSilentAudioOutput();

/// Plays on the default device through OpenAL Soft; time passes with the device.
/// Null, with the reason in `error`, when no device opens.
std::unique_ptr<IAudioOutput> CreateOpenAlAudioOutput(std::string* error = nullptr);

/// OpenAL where a device opens and SEEKER_AUDIO is not "silent"; the silent output otherwise.
std::unique_ptr<IAudioOutput> CreateAudioOutput();

enum class AudioChoice {
  Silent,     ///< always the silent output
  Automatic,  ///< CreateAudioOutput
};

/// What a headless run uses: silent, unless SEEKER_AUDIO is "openal".
AudioChoice HeadlessAudioChoice();

std::unique_ptr<IAudioOutput> CreateAudioOutput(AudioChoice choice);

/// The voices playing now, in the order they started; empty for outputs not made here.
std::vector<VoiceInfo> LiveVoices(const IAudioOutput& output);

}  // namespace seeker
