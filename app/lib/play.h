#pragma once
// `seeker play [LEVEL]`: the game in a window, as a player plays it.

#include <cstdint>
#include <ostream>
#include <string>

namespace seeker {

struct PlayOptions {
  std::string prefsPath = ":memory:";
  std::uint64_t seed = 1;
  std::string dataRoot;  ///< folder with levels/ and assets/
  /// A level file, or the name of one in levels/ ("spine"); empty: the main menu ("menu").
  std::string level;
  bool mute = false;
  int width = 540;
  int height = 960;
  /// Stops after this many frames (0: when the player closes the window).
  int frames = 0;
  /// Writes the session's replay here when the window closes (empty: only on F9 or a fault,
  /// next to the store).
  std::string recordPath;
};

/// Keys and controls, for --help and the README.
extern const char* const kPlayControls;

/// Returns the process exit code; says on `err` why when the window does not open.
int RunPlay(const PlayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace seeker
