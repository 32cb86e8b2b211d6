#pragma once
// The scene flow: the loading overlay with its dot animation, buttons that load
// a level asynchronously, and buttons that open a link.

#include <string>

#include "core/components/ui.h"
#include "core/kernel/routine.h"
#include "core/kernel/scene.h"
#include "core/kernel/slot.h"

namespace seeker {

class LoadingScreen : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  static inline InstanceSlot<LoadingScreen> Instance;

  /// Keep-across-levels option: the first instance serves the whole run.
  bool dontDestroy = false;
  Handle<SceneObject> loadingScreen;
  Handle<TextLabel> loadingLabel;
  std::string labelPerfix = "Loading";
  /// Seconds of real time between two steps of the dot animation.
  float labelUpdateTime = 1;
  bool isShown = false;

  void Show();
  void Hide();
  /// One step of the dot animation; starts the next by name on the loading screen.
  Routine LabelUpdate();

  void OnCreate() override;
  void OnFrame() override;

 private:
  void SetLabel();
  std::string labelBuffer_;
  float labelUpdateTimer = 0;
  int currentPoints = 0;
  int maxPoints = 3;
};

class LoadLevelOnClickAsync : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  std::string levelName;

  void OnClick();
  Routine LoadNewLevel();
};

class OpenUrl : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  std::string andoidURL;
  std::string iosURL;
  std::string wp8URL;
  /// The button is offered on this platform; when false its object is switched off.
  bool android = true;
  bool IOS = true;
  bool WP8 = true;

  void OnClick();
  void OnBeforeFirstFrame() override;
};

}  // namespace seeker
