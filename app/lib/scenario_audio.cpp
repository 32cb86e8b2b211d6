// Scenario commands for sound: which audio sources play which clips.

#include <string>
#include <vector>

#include "app/lib/scenario.h"
#include "core/components/audio_source.h"

namespace seeker {

namespace {

// One sound heard from one source, so a source can stand behind several voices at once. Both
// pointers are borrowed: the list is built, used and dropped inside one command, before another
// frame can run.
struct Voice {
  const AudioSource* source;
  const AudioClip* clip;
  bool loop;
};

// A source with a looping clip and two one-shots gives three voices, its own clip first. A dead
// source gives an empty list, the same as a silent one.
std::vector<Voice> VoicesOf(const AudioSource& source) {
  std::vector<Voice> voices;
  if (!source.IsAlive()) return voices;
  // The clip is tested too, because callers dereference it without a check of their own.
  if (source.IsPlaying() && source.Clip()) voices.push_back({&source, source.Clip(), source.Loop()});
  // A one-shot counts as not looping even when the source's own Loop() is true.
  for (const AudioClip* clip : source.PlayingOneShots()) voices.push_back({&source, clip, false});
  return voices;
}

std::vector<Voice> VoicesOn(const SceneObject& object) {
  std::vector<Voice> voices;
  for (const auto& c : object.Components())
    if (auto* source = dynamic_cast<const AudioSource*>(c.get()))
      for (const Voice& v : VoicesOf(*source)) voices.push_back(v);
  return voices;
}

// Throws when there is no source at all. With a plain empty list instead, expect-no-sound would
// pass on an object that has nothing to play with.
SceneObject& ObjectWithSource(ScenarioContext& ctx, std::string_view path) {
  SceneObject& object = ctx.FindObject(path);
  if (!ctx.ComponentOfType(object, AudioSource::StaticType()))
    throw ScenarioError(object.Path() + " has no AudioSource");
  return object;
}

Value VoiceList(const std::vector<Voice>& voices) {
  ValueList list;
  for (const Voice& v : voices) list.push_back(Value(v.clip->Name() + (v.loop ? " (loop)" : " (once)")));
  return Value(std::move(list));
}

// Takes the bare name or a path that ends in it: for a clip named jump, both jump and sfx/jump
// match, but highjump does not, because the slash is part of the comparison.
bool SameClip(const AudioClip& clip, const std::string& name) {
  const std::string& own = clip.Name();
  return name == own || (name.size() > own.size() && name.ends_with("/" + own));
}

}  // namespace

void RegisterAudioScenarioCommands() {
  RegisterScenarioCommand("sounds", "", [](ScenarioContext& ctx, ScenarioArgs) {
    for (const Component* c : ctx.GetScene().AllComponents()) {
      auto* source = dynamic_cast<const AudioSource*>(c);
      if (!source) continue;
      for (const Voice& v : VoicesOf(*source)) {
        ctx.Print({{"sound", Value(source->Owner().Path())},
                   {"clip", Value(v.clip->Name())},
                   {"loop", Value(v.loop)},
                   {"pitch", Value(source->Pitch())},
                   {"volume", Value(source->Volume())},
                   {"mute", Value(source->Mute())}});
      }
    }
  });

  RegisterScenarioCommand("expect-sound", "OBJECT CLIP [loop|once]", [](ScenarioContext& ctx, ScenarioArgs args) {
    SceneObject& object = ObjectWithSource(ctx, args[0]);
    const std::string clip = ctx.ParseText(args[1]);
    std::string mode = args.size() > 2 ? args[2] : "";
    // A misspelled mode is an error of the script, so it throws here and is not reported as a
    // sound that was missing.
    if (!mode.empty() && mode != "loop" && mode != "once")
      throw ScenarioError("the last word must be loop or once, got " + mode);
    const std::vector<Voice> voices = VoicesOn(object);
    bool passed = false;
    // One matching voice is enough. With mode once the right side is false, so only voices that do
    // not loop match; with no mode both kinds do.
    for (const Voice& v : voices)
      if (SameClip(*v.clip, clip) && (mode.empty() || v.loop == (mode == "loop"))) passed = true;
    const std::string expected = clip + (mode.empty() ? "" : " (" + mode + ")");
    // The whole voice list is handed over as the found value, so a failure shows what was playing
    // instead.
    ctx.Expect(passed, "sound " + object.Path(), Value(expected), VoiceList(voices));
  });

  // Every start counts, a one-shot's too, whether or not it still plays.
  RegisterScenarioCommand("expect-sound-count", "OBJECT CLIP N", [](ScenarioContext& ctx, ScenarioArgs args) {
    SceneObject& object = ObjectWithSource(ctx, args[0]);
    const std::string clip = ctx.ParseText(args[1]);
    const std::int64_t want = ctx.ParseInt(args[2], 0, 1'000'000'000);
    // Adds up over the living sources of the object and over their entries for the clip: two
    // sources that started it 2 and 3 times give 5.
    std::int64_t played = 0;
    for (const auto& c : object.Components())
      if (auto* source = dynamic_cast<const AudioSource*>(c.get()); source && source->IsAlive())
        for (const AudioSource::PlayCount& p : source->PlayCounts())
          if (SameClip(*p.clip, clip)) played += p.count;
    ctx.Expect(played == want, "sound count " + object.Path() + " " + clip, Value(want), Value(played));
  });

  RegisterScenarioCommand("expect-no-sound", "OBJECT", [](ScenarioContext& ctx, ScenarioArgs args) {
    SceneObject& object = ObjectWithSource(ctx, args[0]);
    const std::vector<Voice> voices = VoicesOn(object);
    ctx.Expect(voices.empty(), "no sound " + object.Path(), Value(ValueList{}), VoiceList(voices));
  });
}

}  // namespace seeker
