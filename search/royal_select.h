#pragma once
// The level selection carousel and the screen containers around a game.

#include <vector>

#include "core/kernel/scene.h"
#include "core/kernel/slot.h"

namespace seeker {

class RoyalSelect : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  static inline InstanceSlot<RoyalSelect> Instance;

  Handle<SceneObject> helpContainer;
  Handle<SceneObject> selectContainer;
  Handle<SceneObject> gameContainer;
  Handle<SceneObject> endGameContainer;
  Handle<SceneObject> gameContainer2d;
  Handle<SceneObject> JoyStick;
  /// One preview per level, in level order; exactly one is shown.
  std::vector<Handle<SceneObject>> items;
  int levelIndex = 0;
  int maxIndex = 0;
  int prevIndex = 0;
  Handle<SceneObject> currencyRWC;

  void SwitchLeft();
  void SwitchRight();
  void ShowSelect();
  void CloseSelect();
  void ShowHelp();
  void CloseHelp();
  void CloseHelp2();
  void ShowGameOver();
  void JoyStickOff();
  void Load3d();
  void Load2d();
  void Close();

  void OnCreate() override;
  void OnBeforeFirstFrame() override;

 private:
  void ShowItem(int index, bool show);
};

}  // namespace seeker
