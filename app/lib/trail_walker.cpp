/*
 * Steers the player by writing the world's move and look input, then stepping frames, so the walk
 * passes through the same input as play does. WalkTrail takes the bot from HiddenBot and hands
 * WalkTo a goal and a stop test, both asked again on each pass because the bot may move, show
 * itself or be destroyed during a frame. Objects are held through handles for that reason.
 * WorldToScreen stands apart and only projects a point through the main camera.
 */
#include "app/lib/trail_walker.h"

#include <algorithm>
#include <cmath>

#include "core/components/input.h"
#include "core/components/navigation.h"
#include "core/components/render.h"
#include "search/bot.h"
#include "search/royal_game.h"

namespace seeker {

// Keeps the last match, so "newest" rests on the order in which AllComponents yields them. A bot
// counts as hidden while its model object is itself inactive; one with no model is passed over.
Bot* HiddenBot(Scene& scene) {
  Bot* newest = nullptr;
  for (Component* c : scene.AllComponents()) {
    auto* bot = dynamic_cast<Bot*>(c);
    if (!bot || !bot->IsAlive() || !bot->Owner().ActiveInHierarchy()) continue;
    SceneObject* model = bot->model.Get();
    if (model && !model->ActiveSelf()) newest = bot;
  }
  return newest;
}

bool WorldToScreen(World& world, Vector3 point, Vector2& screen) {
  Camera* camera = Camera::Main(world.GetHost());
  if (!camera) return false;
  const Transform& t = camera->GetTransform();
  const Vector3 local = Quaternion::Inverse(t.Rotation()) * (point - t.Position());
  if (local.z <= camera->nearClipPlane) return false;
  const float tanHalf = Tan(camera->fieldOfView * 0.5f * kDeg2Rad);
  // With a 90 degree field of view tanHalf is 1; at aspect 0.5 a local point (1, 0, 4) gives nx =
  // 1 / (4 * 0.5) = 0.5, which lands at 0.75 of the width. Points outside the view still return
  // true, with coordinates beyond the screen's edges.
  const float nx = local.x / (local.z * tanHalf * camera->aspect);
  const float ny = local.y / (local.z * tanHalf);
  screen = {(nx + 1) * 0.5f * static_cast<float>(world.Device().screenWidth),
            (ny + 1) * 0.5f * static_cast<float>(world.Device().screenHeight)};
  return true;
}

float WalkTo(World& world, SceneObject& player, const std::function<Vector3()>& goal, float reach, float maxSeconds,
             float dt, const std::function<bool()>& stop, const std::function<void()>& eachFrame) {
  Handle<SceneObject> walker(&player);
  NavPath path;
  std::size_t next = 1;
  float replanIn = 0;
  float seconds = 0;
  MoveInput& input = world.Input();
  while (seconds < maxSeconds && walker && walker->ActiveInHierarchy() && !(stop && stop())) {
    const Vector3 here = walker->GetTransform().Position();
    const Vector3 end = goal();
    if (Vector3{end.x - here.x, 0, end.z - here.z}.SqrMagnitude() <= reach * reach) break;
    // Plan again now and then, so that a wall slid along or a respawn is taken in.
    if (replanIn <= 0 || next >= path.corners.size()) {
      world.Navigation().Plan(here, end, path);
      next = 1;
      replanIn = 1;
    }
    // When the plan gives no corner to follow, the walker heads straight for the goal.
    const Vector3 aim = next < path.corners.size() ? path.corners[next] : end;
    const Vector3 flat{aim.x - here.x, 0, aim.z - here.z};
    if (flat.SqrMagnitude() < 0.7f * 0.7f && next < path.corners.size()) {
      ++next;
      continue;
    }
    // The joystick's vector in the player's own frame.
    Vector3 forward = walker->GetTransform().Forward();
    forward.y = 0;
    forward = forward.Normalized();
    // Forward turned a quarter to the right on the ground: (0, 0, 1) gives (1, 0, 0).
    const Vector3 right{forward.z, 0, -forward.x};
    const Vector3 dir = flat.Normalized();
    input.move = {Vector3::Dot(dir, right), Vector3::Dot(dir, forward)};
    // The view turns toward the way it walks, as a player's drag would turn it.
    const float turn = Atan2(forward.z * dir.x - forward.x * dir.z, Vector3::Dot(forward, dir)) * kRad2Deg;
    // A bot straight to the right gives a turn of +90, cut to 12, so a wide turn is spread over
    // several frames.
    input.look = {std::clamp(turn, -12.0f, 12.0f), 0};
    world.Frame(dt);
    seconds += dt;
    replanIn -= dt;
    if (eachFrame) eachFrame();
  }
  // Lets go of the stick; otherwise the last direction would stay in the world's input for later
  // frames.
  input.move = {};
  return seconds;
}

TrailWalkResult WalkTrail(World& world, float maxSeconds, float dt, const std::function<void()>& eachFrame) {
  TrailWalkResult result;
  RoyalGame* game = RoyalGame::Instance.Get();
  SceneObject* player = game ? game->player.Get() : nullptr;
  Bot* bot = HiddenBot(world.GetScene());
  if (!player || !bot) {
    result.noBot = true;
    return result;
  }
  Handle<Bot> botHandle(bot);
  Handle<SceneObject> model = bot->model;
  const Vector3 last = bot->GetTransform().Position();
  result.seconds = WalkTo(
      world, *player, [&] { return botHandle ? botHandle->GetTransform().Position() : last; }, 0, maxSeconds, dt,
      [&] { return !botHandle || !model || model->ActiveSelf(); }, eachFrame);
  // Read again after the walk, which also ends when time runs out or the bot is gone.
  result.found = model && model->ActiveSelf();
  return result;
}

}  // namespace seeker
