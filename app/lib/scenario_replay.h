#pragma once
// Replays as the window writes them and the scenario runner plays them (host/replay.h).

#include <filesystem>
#include <string>

#include "host/replay.h"

namespace seeker {

class World;

/// The screen's size as the game sees it, as the window gives it before a frame.
void SetReplayScreen(World& world, int width, int height);
/// The running level's file as a replay's `level` line names it.
std::string ReplayLevelName(World& world, const std::filesystem::path& dataRoot);
/// What a replay of the world as it stands starts from (the level just loaded).
ReplayRecorder::Start ReplayStartOf(World& world, const std::string& level);

}  // namespace seeker
