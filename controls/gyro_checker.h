#pragma once
// The player's choice of how to look around in a search game: by turning the
// phone (the gyroscope camera controller) or by touch. On a device without a
// gyroscope the gyroscope choice is shut and a notice shows.

#include "core/kernel/scene.h"
#include "core/kernel/slot.h"

namespace seeker {

class GyroController;
class RoyalGame;

class GyroChecker : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  static inline InstanceSlot<GyroChecker> Instance;

  /// The gyroscope camera controller.
  Handle<GyroController> gyroScript;
  /// The touch look control.
  Handle<SceneObject> touchScript;
  /// The on-screen gyroscope choice (what the player taps).
  Handle<SceneObject> gyroObject;
  /// The notice shown when the device has no gyroscope.
  Handle<SceneObject> gyroLabel;

  /// Chooses the gyroscope and switches the device gyroscope on at once.
  void SelectGyro();
  /// Chooses touch; the device gyroscope stays as it is.
  void SelectTouch();
  /// Switches on the chosen control (a search game opens).
  void SetGyroChecker();
  /// Switches the gyroscope control off if it was chosen (a search game ends).
  void DisableGyro();
  bool IsGyro() const { return isGyro; }

  /// Requests from the search game, counted for tests and scenarios.
  int setRequests = 0;
  int disableRequests = 0;

  void OnCreate() override;
  void OnBeforeFirstFrame() override;
  void OnApplicationQuit() override;

 private:
  void CheckSystem();

  Handle<RoyalGame> GS;
  bool isGyro = false;
};

}  // namespace seeker
