#include "app/lib/trail_walker.h"

#include <cmath>

#include "core/input.h"
#include "core/navigation.h"
#include "core/render.h"
#include "search/bot.h"
#include "search/royal_game.h"

namespace seeker {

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
  const float tanHalf = std::tan(camera->fieldOfView * 0.5f * kDeg2Rad);
  const float nx = local.x / (local.z * tanHalf * camera->aspect);
  const float ny = local.y / (local.z * tanHalf);
  screen = {(nx + 1) * 0.5f * static_cast<float>(world.Device().screenWidth),
            (ny + 1) * 0.5f * static_cast<float>(world.Device().screenHeight)};
  return true;
}

TrailWalkResult WalkTrail(World& world, float maxSeconds, float dt, const std::function<void()>& eachFrame) {
  TrailWalkResult result;
  Scene& scene = world.GetScene();
  RoyalGame* game = RoyalGame::Instance.Get();
  SceneObject* player = game ? game->player.Get() : nullptr;
  Bot* bot = HiddenBot(scene);
  if (!player || !bot) {
    result.noBot = true;
    return result;
  }
  Handle<Bot> botHandle(bot);
  Handle<SceneObject> model = bot->model;
  NavPath path;
  std::size_t next = 1;
  float replanIn = 0;
  MoveInput& input = world.Input();
  while (result.seconds < maxSeconds) {
    if (!botHandle || !model || model->ActiveSelf() || !player->ActiveInHierarchy()) break;
    const Vector3 here = player->GetTransform().Position();
    // Plan again now and then, so that a wall slid along or a respawn is taken in.
    if (replanIn <= 0 || next >= path.corners.size()) {
      world.Navigation().Plan(here, botHandle->GetTransform().Position(), path);
      next = 1;
      replanIn = 1;
    }
    Vector3 aim = next < path.corners.size() ? path.corners[next] : botHandle->GetTransform().Position();
    Vector3 flat{aim.x - here.x, 0, aim.z - here.z};
    if (flat.SqrMagnitude() < 0.7f * 0.7f && next < path.corners.size()) {
      ++next;
      continue;
    }
    // The joystick's vector in the player's own frame.
    const Transform& t = player->GetTransform();
    Vector3 forward = t.Forward();
    forward.y = 0;
    forward = forward.Normalized();
    const Vector3 right{forward.z, 0, -forward.x};
    const Vector3 dir = flat.Normalized();
    input.move = {Vector3::Dot(dir, right), Vector3::Dot(dir, forward)};
    world.Frame(dt);
    result.seconds += dt;
    replanIn -= dt;
    if (eachFrame) eachFrame();
  }
  input.move = {};
  result.found = model && model->ActiveSelf();
  return result;
}

}  // namespace seeker
