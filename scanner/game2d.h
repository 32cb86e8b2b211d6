#pragma once
// The scanner mode over a level's picture. For now it keeps its slot and the
// level it was asked to load.

#include "core/scene.h"
#include "core/slot.h"

namespace seeker {

class Game2d : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  static inline InstanceSlot<Game2d> Instance;

  void LoadLevel(int levelIndex);

  /// The level last loaded; -1 before any.
  int loadedLevel = -1;

  void OnCreate() override;
};

}  // namespace seeker
