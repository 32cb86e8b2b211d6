/*
 * Drives the sound players AudioPlayer1, AudioPlayer2 and SoundPlayer through their public
 * requests and checks what reaches the sources, the log and the audio output. A test fills the
 * asset folder first, because a player loads its clip table as MakePlayer creates it; then it
 * sends requests, advances frames with Step and compares results. The fixture's oneShotSource and
 * loopSource belong to the player made last, so a test with two players has to keep the first
 * one's source itself. A step lasts half a second, which the delay tests count on. The last part
 * checks the same players through their type tables, by field and operation name.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <utility>

#include "app/lib/registry.h"
#include "audio/audio_fixture.h"

namespace seeker::testing {
namespace {

using Strings = std::vector<std::string>;

// Expected both for a null clip and for an empty name. A clip or name that is given but absent
// from the table gets the other warning, which ends in the name.
constexpr const char* kNotAttached = "Audioclip not attached to script";
constexpr const char* kEmptyFolder = "Can't find sounds in dir _assets/Resources/Sounds_!";

// Keys come out in the map's own iteration order, and the expected lists are written in ascending
// order. The players' tables therefore have to iterate sorted by name for these comparisons to
// hold.
template <class Map>
Strings KeysOf(const Map& map) {
  Strings keys;
  for (const auto& [key, value] : map) keys.push_back(key);
  return keys;
}

// ------------------------------------------------------------------ loading

class Loading : public AudioTest {};

TEST_F(Loading, TableHoldsEveryClipOfSoundsUnderItsName) {
  StandardSounds();
  auto& player = MakePlayer<AudioPlayer1>();
  EXPECT_EQ(KeysOf(player.sounds), (Strings{"beep", "radar", "wind"}));
  EXPECT_EQ(player.sounds.at("radar").Get(), radar);
  EXPECT_TRUE(Log::Captured().empty());
}

TEST_F(Loading, EmptyFolderWarnsOnceThenEveryRequestWarnsForItsName) {
  AudioClip elsewhere("beep", 1);
  auto& player = MakePlayer<AudioPlayer2>();
  // Logged also takes the lines it returns out of the capture: the next call below expects only
  // the two request warnings, without this one.
  EXPECT_EQ(Logged(LogLevel::Warning), (Strings{kEmptyFolder}));
  EXPECT_TRUE(player.sounds.empty());
  // The clip is a real one, but requests look clips up by name and the table is empty, so both are
  // refused.
  player.PlaySound(&elsewhere);
  player.PlayLoopSound(&elsewhere, 0, "");
  EXPECT_EQ(Logged(LogLevel::Warning),
            (Strings{"Can't find audioclip with name : beep", "Can't find audioclip with name : beep"}));
  EXPECT_TRUE(output.voices.empty());
}

struct BadAssetCase {
  const char* name;
  std::vector<std::pair<const char*, bool>> folder;  // name, is a clip
  // The keys the table must still hold after loading has ended at the bad entry.
  Strings loaded;
  const char* errorNames;
  // GoogleTest finds this function by argument-dependent lookup and uses it to print the
  // parameter. Without it a failing case would show up as raw bytes.
  friend void PrintTo(const BadAssetCase& c, std::ostream* os) { *os << c.name; }
};

class BadAsset : public AudioTest, public ::testing::WithParamInterface<BadAssetCase> {};

// Loading goes through the folder in the order given here, keeps what it has read before the bad
// entry and skips everything after it. In DuplicateName beep and radar load, the second beep ends
// the run, and wind is never reached, which leaves beep and radar.
TEST_P(BadAsset, EndsTheLoadingThereWithAnErrorNamingIt) {
  for (const auto& [name, isClip] : GetParam().folder) {
    if (isClip)
      assets.AddClip(name, 1);
    else
      assets.AddOther(name);
  }
  auto& player = MakePlayer<AudioPlayer1>();
  EXPECT_EQ(KeysOf(player.sounds), GetParam().loaded);
  Strings errors = Logged(LogLevel::Error);
  // Has to be an ASSERT, since the next line reads errors[0].
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(GetParam().errorNames), std::string::npos) << errors[0];
}

INSTANTIATE_TEST_SUITE_P(
    Folders, BadAsset,
    ::testing::Values(
        BadAssetCase{"DuplicateName", {{"beep", true}, {"radar", true}, {"beep", true}, {"wind", true}},
                     {"beep", "radar"}, "\"beep\""},
        BadAssetCase{"NotAClip", {{"beep", true}, {"readme", false}, {"radar", true}}, {"beep"}, "\"readme\""},
        BadAssetCase{"NotAClipFirst", {{"readme", false}, {"beep", true}}, {}, "\"readme\""}),
    [](const auto& info) { return info.param.name; });

// The first AudioPlayer1 is there only to be displaced by the second. Making the other two players
// afterwards must not move AudioPlayer1's slot, and making a SoundPlayer must not take
// AudioPlayer2's.
TEST_F(Loading, LastPlayerCreatedTakesItsClassInstanceSlot) {
  StandardSounds();
  MakePlayer<AudioPlayer1>();
  auto& one = MakePlayer<AudioPlayer1>();
  auto& two = MakePlayer<AudioPlayer2>();
  auto& sound = MakePlayer<SoundPlayer>();
  EXPECT_EQ(AudioPlayer1::Instance.Get(), &one);
  EXPECT_EQ(AudioPlayer2::Instance.Get(), &two);
  EXPECT_EQ(SoundPlayer::Instance.Get(), &sound);
}

// --------------------------------------------------------------- clip check

struct Players {
  AudioPlayer1& one;
  AudioPlayer2& two;
  SoundPlayer& sound;
  // A clip owned by the test whose name is in no table. It lives on the test's stack, so it is
  // valid only while that test runs.
  AudioClip* unknown;
};

struct RefusedCase {
  const char* name;
  // The cases are built before any player exists, so a request receives the players when the test
  // calls it instead of capturing them.
  std::function<void(Players&)> request;
  const char* warning;
  friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
};

class Refused : public AudioTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(Refused, RequestWarnsAndChangesNothing) {
  StandardSounds();
  AudioClip unknown("ghost", 1);
  Players players{MakePlayer<AudioPlayer1>(), MakePlayer<AudioPlayer2>(), MakePlayer<SoundPlayer>(), &unknown};
  // Drops whatever was logged while the players were made, so that the exact comparison below
  // covers the request alone.
  Log::TakeCaptured();
  std::size_t objects = scene->ObjectCount();

  GetParam().request(players);
  // Eight steps make 4 seconds, longer than the 2 second delay of DelayedLoopUnknownClip. A
  // delayed loop accepted by mistake would have started by now and left a voice.
  Step(8);

  EXPECT_EQ(Logged(LogLevel::Warning), (Strings{GetParam().warning}));
  EXPECT_TRUE(output.voices.empty());
  EXPECT_EQ(scene->ObjectCount(), objects);
  EXPECT_FALSE(players.two.canStop);
}

// A null with the type of a clip, so that the calls plainly mean the overload taking a clip.
// AudioPlayer1 has another PlaySound that takes a name.
AudioClip* const kNoClip = nullptr;

INSTANTIATE_TEST_SUITE_P(
    Requests, Refused,
    ::testing::Values(
        RefusedCase{"PlaySoundNoClip", [](Players& p) { p.one.PlaySound(kNoClip); }, kNotAttached},
        RefusedCase{"PlaySoundUnknownClip", [](Players& p) { p.one.PlaySound(p.unknown); },
                    "Can't find audioclip with name : ghost"},
        RefusedCase{"PlaySoundEmptyName", [](Players& p) { p.one.PlaySound(std::string()); }, kNotAttached},
        RefusedCase{"PlaySoundUnknownName", [](Players& p) { p.one.PlaySound(std::string("ghost")); },
                    "Can't find audioclip with name : ghost"},
        RefusedCase{"MainLoopNoClip", [](Players& p) { p.one.PlayLoopSound(kNoClip); }, kNotAttached},
        RefusedCase{"DelayedLoopUnknownClip", [](Players& p) { p.two.PlayLoopSound(p.unknown, 2, ""); },
                    "Can't find audioclip with name : ghost"},
        RefusedCase{"LoopObjectNoClip", [](Players& p) { p.two.PlayLoopSound(kNoClip, 0, "wind"); }, kNotAttached},
        RefusedCase{"AudioPlayer2PlaySoundUnknownClip", [](Players& p) { p.two.PlaySound(p.unknown); },
                    "Can't find audioclip with name : ghost"},
        RefusedCase{"OneShotObjectUnknownClip", [](Players& p) { p.sound.PlaySound(p.unknown); },
                    "Can't find audioclip with name : ghost"},
        RefusedCase{"OneShotObjectNoClip", [](Players& p) { p.sound.PlaySound(kNoClip); }, kNotAttached}),
    [](const auto& info) { return info.param.name; });

// AudioPlayer1 and AudioPlayer2 use the clip passed in only for its name and play the table's clip
// of that name. The test goes through each way of starting a sound, as each does its own lookup
// result: one-shot, main loop, loop object and delayed loop.
TEST_F(Loading, ClipBearingATableNamePlaysTheTablesClip) {
  StandardSounds();
  AudioClip namesake("beep", 9);
  auto& one = MakePlayer<AudioPlayer1>();
  one.PlaySound(&namesake);
  one.PlayLoopSound(&namesake);
  EXPECT_EQ(oneShotSource->PlayingOneShots(), (std::vector<const AudioClip*>{beep}));
  EXPECT_EQ(loopSource->Clip(), beep);

  // From here on oneShotSource and loopSource are those of this second player. That is why its
  // one-shot list below holds a single beep and its main loop is still free.
  auto& two = MakePlayer<AudioPlayer2>();
  two.PlayLoopSound(&namesake, 0, "x");
  ASSERT_NE(SourceOf("LoopSoundObject_x"), nullptr);
  EXPECT_EQ(SourceOf("LoopSoundObject_x")->Clip(), beep);
  two.PlaySound(&namesake);
  EXPECT_EQ(oneShotSource->PlayingOneShots(), (std::vector<const AudioClip*>{beep}));
  // A delay of exactly one step, so the single Step that follows starts the loop.
  two.PlayLoopSound(&namesake, kStep, "");
  Step();
  EXPECT_EQ(loopSource->Clip(), beep);
  EXPECT_EQ(output.PlayingCount(&namesake), 0);
}

// ---------------------------------------------------------------- main loop

class MainLoop : public AudioTest {
 protected:
  // The sounds must be in place before a test calls MakePlayer, and the base set-up must have run
  // before the sounds are added. The fixtures derived from this one rely on both.
  void SetUp() override {
    AudioTest::SetUp();
    StandardSounds();
  }
};

TEST_F(MainLoop, PlaySoundOverlapsOnTheOneShotSource) {
  auto& player = MakePlayer<AudioPlayer1>();
  player.PlaySound(beep);
  player.PlaySound(std::string("radar"));
  EXPECT_EQ(oneShotSource->PlayingOneShots(), (std::vector<const AudioClip*>{beep, radar}));
  EXPECT_FALSE(loopSource->IsPlayingAnything());
}

TEST_F(MainLoop, PlayLoopSoundLoopsTheClipOnTheLoopSource) {
  auto& player = MakePlayer<AudioPlayer1>();
  player.PlayLoopSound(radar);
  // Ten steps make 5 seconds, well past the 2 seconds of radar, so a source that is still playing
  // must have looped.
  Step(10);
  EXPECT_TRUE(loopSource->IsPlaying());
  EXPECT_TRUE(loopSource->Loop());
  EXPECT_EQ(loopSource->Clip(), radar);
}

// While a main loop plays, a request for another one is dropped without a log line, whichever clip
// it names. To change the loop a caller has to stop it first, as the next test does.
TEST_F(MainLoop, RequestForAnotherClipWhileALoopPlaysLeavesItLooping) {
  auto& one = MakePlayer<AudioPlayer1>();
  // Saved now because making the second player points loopSource at that player's source.
  AudioSource* firstLoop = loopSource;
  auto& two = MakePlayer<AudioPlayer2>();
  one.PlayLoopSound(radar);
  two.PlayLoopSound(radar, 0, "");
  Log::TakeCaptured();

  one.PlayLoopSound(wind);
  two.PlayLoopSound(wind, 0, "");
  EXPECT_EQ(firstLoop->Clip(), radar);
  EXPECT_EQ(loopSource->Clip(), radar);
  EXPECT_EQ(output.voices.size(), 2u);  // neither loop was restarted
  EXPECT_EQ(output.PlayingCount(radar), 2);
  EXPECT_TRUE(Log::Captured().empty());
}

TEST_F(MainLoop, StopLoopSoundStopsAndClearsTheLoopSource) {
  auto& player = MakePlayer<AudioPlayer1>();
  player.PlayLoopSound(radar);
  player.StopLoopSound();
  EXPECT_FALSE(loopSource->IsPlaying());
  EXPECT_FALSE(loopSource->Loop());
  EXPECT_EQ(loopSource->Clip(), nullptr);
  // This request is accepted only because the stop really freed the source. A loop still playing
  // would have made the player drop it.
  player.PlayLoopSound(wind);
  EXPECT_EQ(loopSource->Clip(), wind);
  EXPECT_TRUE(loopSource->IsPlaying());
}

// -------------------------------------------------------------- delayed loop

class DelayedLoop : public MainLoop {};

// The delay of 2 loses 0.5 per step: three steps leave 0.5, and the fourth brings it to 0 and
// starts the loop in that same frame. Firing resets only the delay; canStop and delayedLoopClip
// keep their values until a stop. With a delay set, the postfix makes no loop object.
TEST_F(DelayedLoop, StartsOnTheFrameWhereTheDelayRunsOutAndIgnoresThePostfix) {
  auto& player = MakePlayer<AudioPlayer2>();
  std::size_t objects = scene->ObjectCount();
  player.PlayLoopSound(radar, 2, "ignored");
  EXPECT_TRUE(player.canStop);
  EXPECT_EQ(player.delayedLoopClip.Get(), radar);
  Step(3);
  EXPECT_FALSE(loopSource->IsPlaying());
  EXPECT_FLOAT_EQ(player.delayedLoopPlay, 0.5f);
  Step();
  EXPECT_TRUE(loopSource->IsPlaying());
  EXPECT_EQ(loopSource->Clip(), radar);
  EXPECT_EQ(player.delayedLoopPlay, 0);
  EXPECT_TRUE(player.canStop);
  EXPECT_EQ(player.delayedLoopClip.Get(), radar);
  EXPECT_TRUE(player.loopObjectsList.empty());
  EXPECT_EQ(scene->ObjectCount(), objects);
  Step(10);
  EXPECT_EQ(output.voices.size(), 1u);  // fired once
}

// The countdown runs on scaled time. A hundred steps at scale zero leave the full 2 seconds, and
// after that it takes the usual four steps of 0.5 to start, so nothing is lost or caught up.
TEST_F(DelayedLoop, StandsStillWhileTheTimeScaleIsZero) {
  auto& player = MakePlayer<AudioPlayer2>();
  player.PlayLoopSound(radar, 2, "");
  scene->GetTime().timeScale = 0;
  Step(100);
  EXPECT_FALSE(loopSource->IsPlaying());
  EXPECT_EQ(player.delayedLoopPlay, 2);
  scene->GetTime().timeScale = 1;
  Step(4);
  EXPECT_TRUE(loopSource->IsPlaying());
}

// A millionth of a second is far shorter than a frame, yet it still goes through the countdown and
// waits for the next step. Only zero starts the loop inside the call, and that path leaves canStop
// false.
TEST_F(DelayedLoop, AnyPositiveDelayWaitsForTheNextFrameAndZeroStartsAtOnce) {
  auto& player = MakePlayer<AudioPlayer2>();
  player.PlayLoopSound(beep, 1e-6f, "");
  EXPECT_FALSE(loopSource->IsPlaying());
  Step();
  EXPECT_TRUE(loopSource->IsPlaying());

  // Needed twice over: the running loop would make the player drop the next request, and canStop
  // is still true from the delayed one, which would spoil the last check.
  player.StopLoopSound("");
  player.PlayLoopSound(beep, 0, "");
  EXPECT_TRUE(loopSource->IsPlaying());
  EXPECT_FALSE(player.canStop);
}

// Asks for a delayed main loop once, from its own frame step.
class DelayedLoopRequester : public Component {
 public:
  // The type description is built on the first call and then shared, so each later call returns
  // the same object.
  static const ComponentType& StaticType() {
    static const ComponentType type = ComponentType::Builder<DelayedLoopRequester>("DelayedLoopRequester").Build();
    return type;
  }
  const ComponentType& GetType() const override { return StaticType(); }
  void OnFrame() override {
    if (player) player->PlayLoopSound(clip, delay, "");
    // Makes the request a single one. Repeating it every frame would keep replacing the pending
    // delay.
    player = nullptr;
  }

  AudioPlayer2* player = nullptr;
  AudioClip* clip = nullptr;
  float delay = 0;
};

TEST_F(DelayedLoop, RequestFromAnEarlierFrameStepWaitsForTheNextFrame) {
  // The fixture's scene is replaced so that Requester can be created ahead of the player, which
  // puts its frame step first. With the order reversed, the player's step would be over before the
  // request came and the test would prove nothing.
  scene = std::make_unique<Scene>(host, 1);
  auto& requester = scene->CreateObject("Requester").AddComponent<DelayedLoopRequester>();
  auto& player = MakePlayer<AudioPlayer2>();
  requester.player = &player;
  requester.clip = radar;
  requester.delay = kStep;
  Step();  // the request comes before the player's step in this frame
  EXPECT_FALSE(loopSource->IsPlaying());
  // The player's own step ran after the request in this frame, yet the delay is still whole.
  // Counting begins with the following frame, which uses up the 0.5 and starts the loop.
  EXPECT_EQ(player.delayedLoopPlay, kStep);
  Step();
  EXPECT_TRUE(loopSource->IsPlaying());
}

// A negative delay is neither zero, which would start at once, nor positive, which would count
// down. It is stored as it stands and sets canStop, and a stop clears all three fields.
TEST_F(DelayedLoop, NegativeDelayIsRecordedButNeverPlays) {
  auto& player = MakePlayer<AudioPlayer2>();
  player.PlayLoopSound(radar, -1, "");
  EXPECT_TRUE(player.canStop);
  EXPECT_EQ(player.delayedLoopPlay, -1);
  Step(20);
  EXPECT_TRUE(output.voices.empty());

  player.StopLoopSound("");
  EXPECT_FALSE(player.canStop);
  EXPECT_EQ(player.delayedLoopPlay, 0);
  EXPECT_EQ(player.delayedLoopClip.Get(), nullptr);
}

// Both equality and ordering comparisons with a NaN are false, so it passes neither as zero nor as
// a positive delay. The request is recorded, as canStop shows, but no loop starts.
TEST_F(DelayedLoop, NotANumberDelayNeverPlays) {
  auto& player = MakePlayer<AudioPlayer2>();
  player.PlayLoopSound(radar, std::numeric_limits<float>::quiet_NaN(), "");
  EXPECT_TRUE(player.canStop);
  Step(4);
  EXPECT_TRUE(output.voices.empty());
}

TEST_F(DelayedLoop, StopLoopSoundCancelsAPendingLoop) {
  auto& player = MakePlayer<AudioPlayer2>();
  player.PlayLoopSound(radar, 1, "");
  // Half of the delay of 1 is used up here, so the stop meets a countdown that is already running.
  Step();
  player.StopLoopSound("");
  EXPECT_FALSE(player.canStop);
  EXPECT_EQ(player.delayedLoopPlay, 0);
  EXPECT_EQ(player.delayedLoopClip.Get(), nullptr);
  Step(10);
  EXPECT_TRUE(output.voices.empty());
}

TEST_F(DelayedLoop, NewRequestReplacesAPendingOne) {
  auto& player = MakePlayer<AudioPlayer2>();
  player.PlayLoopSound(radar, 2, "");
  player.PlayLoopSound(wind, 1, "");
  // Two steps use up the delay of 1 given to wind. The replaced radar would have had another
  // second to wait.
  Step(2);
  EXPECT_EQ(loopSource->Clip(), wind);
  Step(10);
  EXPECT_EQ(output.voices.size(), 1u);
}

// A delayed loop that fires while the main loop is busy is dropped like a direct request, and it
// is not tried again: the delay is already 0 though beep plays on. One stop then ends beep and
// clears the state that the fired request left behind.
TEST_F(DelayedLoop, FiredLoopIsDroppedWhileTheMainLoopPlaysAndStopStillCancels) {
  auto& player = MakePlayer<AudioPlayer2>();
  player.PlayLoopSound(beep, 0, "");
  player.PlayLoopSound(radar, kStep, "");
  Step();
  EXPECT_EQ(loopSource->Clip(), beep);
  EXPECT_EQ(player.delayedLoopPlay, 0);
  EXPECT_TRUE(player.canStop);  // fired, not cancelled

  player.StopLoopSound("");
  EXPECT_FALSE(loopSource->IsPlaying());
  EXPECT_FALSE(player.canStop);
  EXPECT_TRUE(Log::Captured().empty());
}

// -------------------------------------------------------------- loop objects

class LoopObjects : public MainLoop {};

// A postfix with zero delay leaves the main loop source alone. The player makes a child object
// under its root, with a source of its own, and lists it under the bare postfix, not under the
// object's full name.
TEST_F(LoopObjects, PostfixStartsALoopingChildNamedAfterIt) {
  auto& player = MakePlayer<AudioPlayer2>();
  player.PlayLoopSound(wind, 0, "gust");
  AudioSource* source = SourceOf("LoopSoundObject_gust");
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->Clip(), wind);
  EXPECT_TRUE(source->Loop());
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_EQ(KeysOf(player.loopObjectsList), (Strings{"gust"}));
  EXPECT_EQ(player.loopObjectsList.at("gust").Get(), &source->Owner());
  EXPECT_EQ(source->Owner().Parent(), root);
  EXPECT_FALSE(loopSource->IsPlaying());
}

TEST_F(LoopObjects, StopLoopSoundWithAPostfixDestroysOnlyThatObject) {
  auto& player = MakePlayer<AudioPlayer2>();
  player.PlayLoopSound(wind, 0, "a");
  player.PlayLoopSound(radar, 0, "b");
  player.PlayLoopSound(beep, 0, "");
  // Fetched before the stop and read only until the next Step, since the object is gone after
  // that. Stopping an unknown postfix further down does nothing and logs nothing.
  AudioSource* a = SourceOf("LoopSoundObject_a");
  player.StopLoopSound("a");
  EXPECT_FALSE(a->IsPlaying());  // silent at once, freed at the frame's end
  player.StopLoopSound("unknown");
  Step();
  EXPECT_TRUE(ChildrenNamed("LoopSoundObject_a").empty());
  EXPECT_EQ(KeysOf(player.loopObjectsList), (Strings{"b"}));
  EXPECT_TRUE(SourceOf("LoopSoundObject_b")->IsPlaying());
  EXPECT_TRUE(loopSource->IsPlaying());
  EXPECT_TRUE(Log::Captured().empty());
}

TEST_F(LoopObjects, SecondLoopUnderAPostfixReplacesTheFirst) {
  auto& player = MakePlayer<AudioPlayer2>();
  player.PlayLoopSound(wind, 0, "a");
  player.PlayLoopSound(radar, 0, "a");
  // The replaced object stays a child until the frame ends, so children can be counted only after
  // this step. The list entry must by then lead to the new object, not to the one destroyed.
  Step();
  ASSERT_EQ(ChildrenNamed("LoopSoundObject_a").size(), 1u);
  EXPECT_EQ(SourceOf("LoopSoundObject_a")->Clip(), radar);
  EXPECT_EQ(player.loopObjectsList.at("a").Get(), ChildrenNamed("LoopSoundObject_a")[0]);
  EXPECT_EQ(output.PlayingCount(wind), 0);
  EXPECT_EQ(output.PlayingCount(radar), 1);
}

TEST_F(LoopObjects, SetLoopVolumeReachesTheMainLoopAndEveryLoopObject) {
  auto& player = MakePlayer<AudioPlayer2>();
  // Set while no loop object exists, to show that the main loop source is reached without any. The
  // volumes used here are exact in binary, so plain equality is enough.
  player.SetLoopVolume(0.5f);
  EXPECT_EQ(loopSource->Volume(), 0.5f);
  EXPECT_EQ(oneShotSource->Volume(), 1);

  player.PlayLoopSound(wind, 0, "b");
  player.PlayLoopSound(radar, 0, "a");
  player.SetLoopVolume(0.25f);
  EXPECT_EQ(loopSource->Volume(), 0.25f);
  EXPECT_EQ(SourceOf("LoopSoundObject_a")->Volume(), 0.25f);
  EXPECT_EQ(SourceOf("LoopSoundObject_b")->Volume(), 0.25f);
  EXPECT_EQ(oneShotSource->Volume(), 1);
}

// Unlike the volume, the pitch does not go on to the loop objects.
TEST_F(LoopObjects, SetLoopPitchChangesOnlyTheMainLoopSource) {
  auto& player = MakePlayer<AudioPlayer2>();
  player.PlayLoopSound(wind, 0, "a");
  player.SetLoopPitch(1.5f);
  EXPECT_EQ(loopSource->Pitch(), 1.5f);
  EXPECT_EQ(SourceOf("LoopSoundObject_a")->Pitch(), 1);
  EXPECT_EQ(oneShotSource->Pitch(), 1);
}

TEST_F(LoopObjects, MuteSoundsMutesTheListedSourcesAndLeavesLoopObjectsAudible) {
  auto& player = MakePlayer<AudioPlayer2>();
  player.PlayLoopSound(wind, 0, "a");
  player.PlayLoopSound(radar, 0, "");
  player.MuteSounds(true);
  EXPECT_TRUE(oneShotSource->Mute());
  EXPECT_TRUE(loopSource->Mute());
  EXPECT_FALSE(SourceOf("LoopSoundObject_a")->Mute());
  // The main loop plays radar and the loop object plays wind, so the clip tells which voice has to
  // be muted. This checks that the setting got through to the output and not just to the source.
  for (const auto& voice : output.voices) EXPECT_EQ(voice.settings.mute, voice.clip == radar);

  player.MuteSounds(false);
  EXPECT_FALSE(oneShotSource->Mute());
  EXPECT_FALSE(loopSource->Mute());
}

// ----------------------------------------------------------- unset sources

struct UnsetCase {
  const char* name;
  std::function<void(AudioPlayer1&, AudioPlayer2&, AudioClip*)> request;
  // The field name the error must give, followed by "is not set".
  const char* field;
  friend void PrintTo(const UnsetCase& c, std::ostream* os) { *os << c.name; }
};

class UnsetSource : public MainLoop, public ::testing::WithParamInterface<UnsetCase> {};

TEST_P(UnsetSource, LogsAnErrorNamingTheFieldAndReturns) {
  // Passing false makes the players without their sources attached, which is the state each
  // request has to cope with.
  auto& one = MakePlayer<AudioPlayer1>(false);
  auto& two = MakePlayer<AudioPlayer2>(false);
  Log::TakeCaptured();
  GetParam().request(one, two, beep);
  // Lets DelayedLoopWhenItFires run out its 0.5 seconds. That request is accepted at first and
  // reports the unset source only when it fires; the others have logged their error by now.
  Step();
  Strings errors = Logged(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(std::string(GetParam().field) + " is not set"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("\"Audio\""), std::string::npos) << errors[0];
  EXPECT_TRUE(output.voices.empty());
}

// MuteSoundsEntry first sizes the list to one empty handle, so that there is an unset entry to
// name by its index. The lambdas take both players, and each uses the one its request belongs to.
INSTANTIATE_TEST_SUITE_P(
    Requests, UnsetSource,
    ::testing::Values(
        UnsetCase{"PlaySound", [](auto& one, auto&, AudioClip* c) { one.PlaySound(c); }, "oneShotSoundsSource"},
        UnsetCase{"PlaySoundByName", [](auto& one, auto&, AudioClip*) { one.PlaySound(std::string("beep")); },
                  "oneShotSoundsSource"},
        UnsetCase{"PlayLoopSound", [](auto& one, auto&, AudioClip* c) { one.PlayLoopSound(c); }, "loopSoundSource"},
        UnsetCase{"StopLoopSound", [](auto& one, auto&, AudioClip*) { one.StopLoopSound(); }, "loopSoundSource"},
        UnsetCase{"DelayedLoopWhenItFires", [](auto&, auto& two, AudioClip* c) { two.PlayLoopSound(c, 0.5f, ""); },
                  "loopSoundSource"},
        UnsetCase{"SetLoopPitch", [](auto&, auto& two, AudioClip*) { two.SetLoopPitch(2); }, "loopSoundSource"},
        UnsetCase{"SetLoopVolume", [](auto&, auto& two, AudioClip*) { two.SetLoopVolume(2); }, "loopSoundSource"},
        UnsetCase{"MuteSoundsEntry", [](auto&, auto& two, AudioClip*) { two.sources.resize(1), two.MuteSounds(true); },
                  "sources[0]"}),
    [](const auto& info) { return info.param.name; });

// The stop reports the unset source but still clears the pending loop, so an early return on the
// error must not come before the cancelling.
TEST_F(MainLoop, UnsetLoopSourceStillCancelsADelayedLoop) {
  auto& player = MakePlayer<AudioPlayer2>(false);
  player.PlayLoopSound(radar, 2, "");
  player.StopLoopSound("");
  EXPECT_FALSE(player.canStop);
  EXPECT_EQ(Logged(LogLevel::Error).size(), 1u);
}

TEST_F(MainLoop, MuteSoundsGoesOnPastAnUnsetEntry) {
  auto& player = MakePlayer<AudioPlayer1>();
  // The empty handle goes in front of the two real sources. Leaving the loop at the first unset
  // entry would leave both of them unmuted.
  player.sources.insert(player.sources.begin(), Handle<AudioSource>());
  player.MuteSounds(true);
  EXPECT_TRUE(oneShotSource->Mute());
  EXPECT_TRUE(loopSource->Mute());
  EXPECT_EQ(Logged(LogLevel::Error).size(), 1u);
}

// ------------------------------------------------------------------- tables

struct TableCase {
  // Serves both as the key for the registry lookup and as the name of the test case.
  const char* name;
  Strings fields;
  Strings privateFields;
  std::vector<std::pair<std::string, std::size_t>> operations;  // name, parameter count
  friend void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }
};

class Table : public ::testing::TestWithParam<TableCase> {};

TEST_P(Table, ListsFieldsInDeclarationOrderAndTheBindableOperations) {
  const ComponentType* type = GameRegistry().Find(GetParam().name);
  ASSERT_NE(type, nullptr);
  Strings fields, privateFields;
  // Public and private fields are split into two lists, each in the table's order. How the two
  // kinds are mixed with one another in the table is not checked.
  for (const FieldInfo& f : type->Fields()) (f.isPrivate ? privateFields : fields).push_back(f.name);
  EXPECT_EQ(fields, GetParam().fields);
  EXPECT_EQ(privateFields, GetParam().privateFields);
  std::vector<std::pair<std::string, std::size_t>> operations;
  for (const OperationInfo& op : type->Operations()) operations.emplace_back(op.name, op.parameters.size());
  EXPECT_EQ(operations, GetParam().operations);
}

const Strings kConfigured = {"oneShotSoundsSource", "loopSoundSource", "sources", "isSoundMuted"};
const Strings kLoopState = {"delayedLoopPlay", "delayedPlay", "delayedLoopClip", "delayedClip", "canStop"};
// A single PlaySound is listed here, the one taking a clip, while AudioPlayer1 lists two with one
// parameter each. Order matters, as the lists are compared element by element.
const std::vector<std::pair<std::string, std::size_t>> kLoopOperations = {
    {"PlaySound", 1},  {"PlayLoopSound", 3}, {"StopLoopSound", 1},
    {"MuteSounds", 1}, {"SetLoopPitch", 1},  {"SetLoopVolume", 1}};

INSTANTIATE_TEST_SUITE_P(
    Players, Table,
    ::testing::Values(TableCase{"AudioPlayer1",
                                kConfigured,
                                {},
                                {{"PlaySound", 1},
                                 {"PlaySound", 1},
                                 {"PlayLoopSound", 1},
                                 {"StopLoopSound", 0},
                                 {"MuteSounds", 1}}},
                      TableCase{"AudioPlayer2", kConfigured, kLoopState, kLoopOperations},
                      TableCase{"SoundPlayer", kConfigured, kLoopState, kLoopOperations}),
    [](const auto& info) { return info.param.name; });

class Bindings : public MainLoop {
 protected:
  // Looks an operation up by name and arguments together, which is what tells overloads apart, and
  // then runs it. A failed ASSERT leaves only this helper, so the calling test goes on.
  void Call(Component& target, std::string_view name, std::vector<Value> arguments) {
    const OperationInfo* op = target.GetType().FindOperation(name, arguments);
    ASSERT_NE(op, nullptr) << name;
    std::string error;
    EXPECT_TRUE(InvokeOperation(target, *op, arguments, nullptr, &error)) << error;
  }
};

// Text selects the PlaySound that takes a name, and an asset selects the one that takes a clip.
// The order of the two one-shots shows that both ran.
TEST_F(Bindings, PlaySoundOfAudioPlayer1IsPickedByArgumentType) {
  auto& player = MakePlayer<AudioPlayer1>();
  Call(player, "PlaySound", {Value("radar")});
  Call(player, "PlaySound", {Value(static_cast<Asset*>(beep))});
  Call(player, "PlayLoopSound", {Value(static_cast<Asset*>(wind))});
  EXPECT_EQ(oneShotSource->PlayingOneShots(), (std::vector<const AudioClip*>{radar, beep}));
  EXPECT_EQ(loopSource->Clip(), wind);
  Call(player, "StopLoopSound", {});
  Call(player, "MuteSounds", {Value(true)});
  EXPECT_FALSE(loopSource->IsPlaying());
  EXPECT_TRUE(loopSource->Mute());
}

TEST_F(Bindings, LoopOperationsReachThePlayerAndItsStateIsReadable) {
  auto& player = MakePlayer<AudioPlayer2>();
  // Reads through the getter in the type table, which also reaches the fields listed as private.
  auto read = [&](const char* field) { return player.GetType().FindField(field)->get(player); };
  // The whole number 1 has to be converted for the delay, which is a float; read back through the
  // table it comes out as a double.
  Call(player, "PlayLoopSound", {Value(static_cast<Asset*>(radar)), Value(1), Value("")});
  EXPECT_EQ(*read("canStop").As<bool>(), true);
  EXPECT_EQ(*read("delayedLoopPlay").As<double>(), 1.0);
  EXPECT_EQ(*read("delayedLoopClip").As<Asset*>(), radar);

  // With zero delay and a postfix this makes a loop object and leaves the pending radar alone.
  // That is why two stops follow, one for gust and one with an empty postfix for the delayed loop.
  Call(player, "PlayLoopSound", {Value(static_cast<Asset*>(wind)), Value(0), Value("gust")});
  Call(player, "SetLoopVolume", {Value(0.5f)});
  Call(player, "SetLoopPitch", {Value(2)});
  EXPECT_EQ(SourceOf("LoopSoundObject_gust")->Volume(), 0.5f);
  EXPECT_EQ(loopSource->Pitch(), 2);

  Call(player, "StopLoopSound", {Value("gust")});
  Call(player, "StopLoopSound", {Value("")});
  EXPECT_TRUE(player.loopObjectsList.empty());
  EXPECT_EQ(*read("canStop").As<bool>(), false);

  Call(player, "PlaySound", {Value(static_cast<Asset*>(beep))});
  Call(player, "MuteSounds", {Value(true)});
  EXPECT_EQ(oneShotSource->PlayingOneShots(), (std::vector<const AudioClip*>{beep}));
  EXPECT_TRUE(oneShotSource->Mute());
}

}  // namespace
}  // namespace seeker::testing
