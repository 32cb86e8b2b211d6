#include "app/lib/play.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "app/lib/registry.h"
#include "core/kernel/log.h"
#include "host/desktop/front_end.h"
#include "host/world.h"

namespace seeker {

namespace {

std::filesystem::path LevelFile(const PlayOptions& options) {
  const std::filesystem::path root = options.dataRoot;
  // The game starts where a player starts it: in the main menu.
  if (options.level.empty()) return root / "levels" / "menu.json";
  std::filesystem::path p = options.level;
  std::error_code ec;
  if (std::filesystem::is_regular_file(p, ec)) return p;
  if (p.extension().empty() && p.parent_path().empty()) return root / "levels" / (options.level + ".json");
  return p;
}

}  // namespace

int RunPlay(const PlayOptions& options, std::ostream& out, std::ostream& err) {
  const std::filesystem::path level = LevelFile(options);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(level, ec)) {
    err << "seeker: no level file " << level.string() << "\n";
    return 2;
  }
  desktop::DesktopOptions windowOptions;
  windowOptions.width = options.width;
  windowOptions.height = options.height;
  windowOptions.iconFile = (std::filesystem::path(options.dataRoot) / "assets" / "icon.png").string();
  std::string error;
  auto window = desktop::DesktopFrontEnd::Open(windowOptions, error);
  if (!window) {
    err << "seeker: the window does not open: " << error << "\n";
    return 1;
  }
  WorldOptions worldOptions;
  worldOptions.prefsPath = options.prefsPath;
  worldOptions.seed = options.seed;
  worldOptions.dataRoot = options.dataRoot;
  worldOptions.audio = options.mute ? AudioChoice::Silent : AudioChoice::Automatic;
  if (options.mute) Log::Info("Audio: muted (--mute); sound is silent");
  World world(GameRegistry(), worldOptions);
  world.LoadLevel(level);

  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  for (int frame = 0; !window->QuitRequested() && (options.frames == 0 || frame < options.frames); ++frame) {
    const auto now = Clock::now();
    // Real time, held under a tenth of a second so that a stall does not jump the game.
    const float dt = frame == 0 ? 0.0f : std::min(std::chrono::duration<float>(now - last).count(), 0.1f);
    last = now;
    window->Step(world, dt);
  }
  world.GetScene().NotifyApplicationQuit();
  window->ForgetWorld();
  out << "seeker: played " << level.filename().string() << "\n";
  return 0;
}

}  // namespace seeker
