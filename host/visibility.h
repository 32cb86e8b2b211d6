#pragma once
// Became-invisible notifications, computed from renderers' bounds and the
// cameras' frustums (headless as well as in a window).

#include <vector>

#include "core/components/render.h"
#include "core/kernel/object.h"
#include "core/services/camera_set.h"
#include "core/services/visibility.h"

namespace seeker {

class Scene;

class Visibility : public IVisibility {
 public:
  Visibility() { watched_.reserve(16); }
  void Watch(SceneObject& object) override;
  /// Tells each watched object that was in some camera's view at the last step and
  /// is in none now. Between frames.
  void Step(Scene& scene, const CameraSet& cameras);
  void Clear() { watched_.clear(); }
  /// Whether any active renderer of the object (or its children) is in a camera's view.
  static bool InView(const SceneObject& object, const CameraSet& cameras);

 private:
  struct Watched {
    Handle<SceneObject> object;
    bool visible = false;
  };
  std::vector<Watched> watched_;
};

}  // namespace seeker
