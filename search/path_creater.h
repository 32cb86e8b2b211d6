#pragma once
// The footstep trail to the hidden bot. For now it only holds the trail's
// footsteps, so that the search game's arrow can point along it.

#include <vector>

#include "core/scene.h"
#include "core/slot.h"

namespace seeker {

class PathCreater : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  static inline InstanceSlot<PathCreater> Instance;

  /// The footsteps from the start of the trail toward the bot. Not owned here.
  std::vector<Handle<SceneObject>> steps;

  void OnCreate() override;
};

}  // namespace seeker
