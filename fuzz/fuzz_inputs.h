#pragma once
// What each fuzz target does with one input. Shared by the libFuzzer targets
// (fuzz/*_fuzzer.cpp) and by the normal suite, which replays the seed corpora and
// every input a fuzzer once crashed on (fuzz/regressions/).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace seeker::fuzz {

/// Loads `text` as a level file into a fresh headless world, then runs 300 frames of it (ten
/// seconds: long enough for copies that copy on and emitters at their fullest to reach the
/// scene's caps); first the loader's JSON reader and the JSON library must agree on it (else it aborts).
/// Load problems are expected; anything else that escapes is a finding. Returns whether the
/// level loaded.
bool LevelInput(std::string_view text);

/// Checks and runs `text` as a scenario script against a fresh headless world with an
/// in-memory store. Lines that would reach outside (a store file, a level outside the
/// source tree) or run for long (more than a few hundred frames) are left out. Returns the
/// run's exit code.
int ScenarioInput(std::string_view text);

/// Plays generated commands on a shipped level: the first bytes pick the level, the rest
/// commands of the world and the economy (frames, move, look, taps, place, ray casts, the
/// clock, the time scale, input, button presses, the balance, restarts) with generated
/// values, edge values among them. The script keeps to a few hundred frames in all, so that
/// every input runs fast. Returns the script.
std::string CommandsScript(std::span<const std::uint8_t> data);
/// Runs CommandsScript(data) as a scenario against a fresh headless world with an in-memory
/// store. Returns the run's exit code.
int CommandsInput(std::span<const std::uint8_t> data);

/// Reads `text` as the stored moment of a time-based reward, as the reward does on a
/// device in a zone with daylight-saving changes. A decodable local moment must encode
/// back to text that decodes to it; a moment the reward accepts must lie in the range of
/// dates. A broken rule aborts (a finding). Returns whether the reward accepts the text.
bool MomentInput(std::string_view text);

}  // namespace seeker::fuzz
