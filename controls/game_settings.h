#pragma once
// The long-lived settings holder: the chosen control scheme, and a few settings
// that nothing else reads. With dontDestroy one holder lives across level loads.

#include <string>

#include "core/kernel/reflect.h"
#include "core/kernel/scene.h"
#include "core/kernel/slot.h"

namespace seeker {

/// Stored as a 32-bit integer.
enum class ControlsType : int { Simple = 0, Accelerometer = 1 };
template <>
struct EnumNames<ControlsType> {
  static constexpr std::string_view typeName = "ControlsType";
  static constexpr EnumName names[] = {{"Simple", 0}, {"Accelerometer", 1}};
};

class GameSettings : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  static inline InstanceSlot<GameSettings> Instance;

  /// Keep one holder alive across level loads (a later one destroys its own object).
  bool dontDestroy = true;
  ControlsType controlsType = ControlsType::Simple;
  std::string totalDistancePrefName = "TotalDistance";
  std::string currentDistancePrefName = "CurrentDistance";
  int selectedCar = 0;

  void ReloadNormalBanner() {}
  void ShowInterstitialBanner() {}
  void SaveToLeaderBoard() {}

  void OnCreate() override;
};

/// Opens and closes the control-scheme panel and records the choice in GameSettings.
class ControlsChooser : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  /// The control-scheme panel.
  Handle<SceneObject> controlsContainer;

  void OpenControlsChooser();
  void CloseControlsChooser();
  void SelectAcceleration();
  void SelectSimpleControls();
};

}  // namespace seeker
