/*
 * Remembers, for each watched object, whether a camera saw it at the previous step, and tells the
 * scene when that turns from yes to no. Watch adds an entry that starts as not seen, so an object
 * must be in view at one step before a later one can report it.
 */
#include "host/visibility.h"

#include <algorithm>

#include "core/kernel/scene.h"
#include "core/services/camera_set.h"

namespace seeker {

void Visibility::Watch(SceneObject& object) {
  for (const Watched& w : watched_)
    if (w.object.Get() == &object) return;
  watched_.push_back({Handle<SceneObject>(&object), false});
}

bool Visibility::InView(const SceneObject& object, const CameraSet& cameras) {
  if (!object.ActiveInHierarchy()) return false;
  for (const auto& c : object.Components()) {
    const auto* renderer = dynamic_cast<const Renderer*>(c.get());
    if (!renderer || !renderer->IsActiveAndEnabled()) continue;
    const Bounds bounds = renderer->WorldBounds();
    for (const Camera* camera : cameras.cameras)
      if (camera->Sees(bounds)) return true;
  }
  for (const SceneObject* child : object.Children())
    if (child->IsAlive() && InView(*child, cameras)) return true;
  return false;
}

void Visibility::Step(Scene& scene, const CameraSet& cameras) {
  // The size is read anew each round, so an object watched during a notification is checked in
  // this same step.
  for (std::size_t i = 0; i < watched_.size(); ++i) {
    SceneObject* o = watched_[i].object.Get();
    if (!o) continue;
    const bool now = InView(*o, cameras);
    const bool was = watched_[i].visible;
    watched_[i].visible = now;
    // May destroy the object or watch others: index, and read the entry again after.
    if (was && !now) scene.NotifyBecameInvisible(*o);
  }
  // Erasing waits until the loop is over, so that no index shifts while it runs.
  std::erase_if(watched_, [](const Watched& w) { return !w.object; });
}

}  // namespace seeker
