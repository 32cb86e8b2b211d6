#pragma once
// Walks the player along the current trail to its bot the way a player would:
// by the move input, through the real character controller, steering each frame
// toward the next corner of the path the navmesh gives from where the player
// stands to the bot.

#include <functional>

#include "core/kernel/scene.h"
#include "host/world.h"

namespace seeker {

class Bot;

/// The newest bot that is still hidden (not found), or null.
Bot* HiddenBot(Scene& scene);

/// The screen point (pixels from the bottom-left) where the main camera sees `world`, or
/// false when it is behind the camera.
bool WorldToScreen(World& world, Vector3 point, Vector2& screen);

struct TrailWalkResult {
  bool found = false;    ///< the bot's model showed (the player walked into it)
  float seconds = 0;     ///< game time walked
  bool noBot = false;    ///< there was no hidden bot to walk to
};

/// Walks for at most `maxSeconds` in frames of `dt`; `eachFrame` runs after every frame.
TrailWalkResult WalkTrail(World& world, float maxSeconds, float dt, const std::function<void()>& eachFrame = {});

/// Walks the player toward `goal` over the navmesh by the move input until it is within
/// `reach` units (horizontally), `stop` says so, or `maxSeconds` have gone. Returns the seconds walked.
float WalkTo(World& world, SceneObject& player, const std::function<Vector3()>& goal, float reach, float maxSeconds,
             float dt, const std::function<bool()>& stop, const std::function<void()>& eachFrame = {});

}  // namespace seeker
