#pragma once
// The game in a browser page: the desktop front-end's window (SDL2 on the page's
// canvas, WebGL 2) driven by the page's frames, with the phone's services taken
// from the browser: device orientation as the gyroscope, getUserMedia as the camera,
// window.open for links, the browser's clock and zone, and saves on IndexedDB.
// The page going out of sight pauses the game and its sound.

#include <cstdint>
#include <string>

#include "core/kernel/reflect.h"

namespace seeker::web {

struct WebGameOptions {
  /// Folder of the packaged data file holding levels/ and assets/.
  std::string dataRoot = "/seeker";
  /// A level file, or the name of one in levels/; empty: the main menu, as `seeker play`.
  std::string level;
  std::uint64_t seed = 1;
  bool mute = false;
};

/// Starts the game and hands the page's frames to it; returns only when it cannot start
/// (with the process's exit code), since the page runs it from then on.
int RunWebGame(const ComponentRegistry& registry, const WebGameOptions& options);

}  // namespace seeker::web
