#pragma once
// Visibility watching, a host service: tells an object when it leaves every camera's view.



namespace seeker {

class SceneObject;

/// Tells an object's components once, when its renderers (its own and its
/// children's) have left the view of every camera, after having been in view.
class IVisibility {
 public:
  virtual ~IVisibility() = default;
  virtual void Watch(SceneObject& object) = 0;
};

}  // namespace seeker
