#pragma once
// Replays: a session played in the window, written as a scenario script that plays it
// again frame for frame, headless or in the window. The script holds what the game
// started from (level, seed, store, clock, devices), then for every frame its time
// step and what the player did in it, as the game saw it (a button clicked, an object
// tapped, the move input, the phone turned), and at chosen frames a digest of the
// game's state that the replay checks.
//
// A digest is a hash per member of the state: every field of every component by its
// table, every object's active flag and transform, each component's enabled flag, the
// time. The recording writes the whole state's hash where a level starts, and after
// that only the members that changed since the digest before, so that a replay that
// drifts names the first member that differs, at the first frame it differs.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/kernel/math.h"

namespace seeker {

class World;
class Scene;
class SceneObject;
class Button;

struct DigestEntry {
  std::uint32_t key = 0;
  std::uint32_t value = 0;
  bool operator==(const DigestEntry&) const = default;
};

/// The game's state at a frame boundary, one hash per member, sorted by key.
class StateDigest {
 public:
  /// Reads the world's scene (templates are left out: they never change).
  void Compute(World& world);
  std::uint64_t Total() const { return total_; }
  std::span<const DigestEntry> Entries() const { return entries_; }
  /// The member with that key, readable ("Canvas/Score:TextLabel.text"); empty when none has it.
  static std::string NameOf(World& world, std::uint32_t key);

 private:
  std::vector<DigestEntry> entries_;
  std::vector<DigestEntry> scratch_;
  std::uint64_t total_ = 0;
};

/// What a digest line of a replay holds: the frame, the whole state's hash, and either
/// nothing more (a base: the state where a level starts) or the members changed since the
/// digest before ("KEY=VALUE", or "KEY=-" for a member that went).
struct DigestLine {
  std::int64_t frame = 0;
  std::uint64_t total = 0;
  bool base = false;
  std::vector<DigestEntry> changed;
  std::vector<std::uint32_t> removed;
};
/// Parses the words after `digest`; false with the reason in `why`.
bool ParseDigestLine(std::span<const std::string> words, DigestLine& line, std::string& why);

/// Checks a replay's digests against its own state.
class DigestChecker {
 public:
  /// Compares the world's state with the line; empty when they agree, otherwise what
  /// differs first ("frame 120: Player:CharacterController.speed differs").
  std::string Check(World& world, const DigestLine& line);

 private:
  std::vector<DigestEntry> expected_;  // the recording's members as of the last digest
};

/// Records a session as the scenario script described above.
class ReplayRecorder {
 public:
  struct Start {
    std::string level;        ///< the level file, as a `level` line takes it
    std::uint64_t seed = 1;
    std::string clockLocal;   ///< "YYYY-MM-DDTHH:MM:SS", the wall clock at the start
    std::string zone;         ///< tz database name
    bool gyroscope = false;   ///< the device has one
    std::string cameraPermission = "granted";
    int screenWidth = 0;
    int screenHeight = 0;
    /// The store's contents the session started from: ("key", JSON value) pairs.
    std::vector<std::pair<std::string, std::string>> store;
  };

  /// Frames between digests (and one at the end of the recording).
  static constexpr int kDigestEvery = 120;

  ReplayRecorder();
  /// Begins the script; the world has just loaded `start.level`.
  void Begin(World& world, const Start& start);

  // What the player did between frames, as the game saw it.
  void Click(const Button& button);
  void Tap(const SceneObject* hit, Vector2 pointer);
  /// "ad-watch", "ad-close" or "ad-hide".
  void AdAction(std::string_view command);
  void GyroTurn(Vector3 axis, float degreesPerSecond);
  /// A script's line that changes what follows and that the replay repeats as written
  /// (`start`, a held level load).
  void Scripted(std::string_view line);
  /// A free comment (things the game saw that a replay cannot repeat).
  void Note(std::string_view text);

  /// The time step of the frame about to run, rounded so that the script repeats it
  /// exactly; the caller runs the frame with the returned step.
  float FrameStep(float unscaledDeltaTime);
  /// Before the frame (after FrameStep): the move input and the screen, written when changed.
  void BeforeFrame(World& world);
  /// After the frame: a digest every kDigestEvery frames and each frame a level load is in
  /// progress, and a base one after a level started.
  void AfterFrame(World& world);

  /// The script so far, ending with a digest of the state now.
  std::string Finish(World& world);
  /// The script so far without a closing digest (for a crash, where the state is not to be trusted).
  const std::string& Text() const { return text_; }
  std::int64_t Frames() const { return frames_; }

 private:
  void Flush();
  void Digest(World& world, bool base);

  std::string text_;
  std::string pendingStep_;
  int pendingFrames_ = 0;
  std::int64_t frames_ = 0;
  Vector2 move_;
  Vector2 look_;
  int screenWidth_ = 0;
  int screenHeight_ = 0;
  std::string levelName_;
  std::size_t objectsAtLastDigest_ = 0;
  StateDigest last_;
  StateDigest now_;
  bool haveLast_ = false;
};

}  // namespace seeker
