#pragma once
// Turns a scene object (the search mode's view) with the phone: the device
// gyroscope's attitude, taken relative to a reference captured at attach time,
// mirrored in Z to the scene's handedness and put on a base rotation; the
// object eases toward it every frame. A debug overlay shows the values and
// offers recalibration buttons.

#include "core/kernel/math.h"
#include "core/kernel/scene.h"
#include "core/kernel/slot.h"
#include "core/services/camera.h"
#include "core/services/device_state.h"
#include "core/services/gyroscope.h"

namespace seeker {

class GyroController : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  static inline InstanceSlot<GyroController> Instance;

  /// The easing factor per frame: each frame covers this share of the remaining angle.
  static constexpr float lowPassFilterFactor = 0.1f;

  /// Show the debug overlay.
  bool debug = true;
  Vector3 playerRotation;
  /// Use the parent object's world rotation as the base instead of cameraBase.
  bool takeParentRotation = false;

  /// Switches the device gyroscope on.
  void EnableGyro();
  /// Switches the device gyroscope off.
  void DisableGyro();

  /// (q.x, q.y, -q.z, -q.w): the rotation with its Z axis mirrored.
  static Quaternion ConvertRotation(Quaternion q);

  bool GyroEnabled() const { return gyroEnabled; }
  Quaternion Calibration() const { return calibration; }
  Quaternion CameraBase() const { return cameraBase; }
  Quaternion ReferenceRotation() const { return referanceRotation; }
  Quaternion BaseOrientation() const { return baseOrientation; }

  void OnCreate() override;
  void OnBeforeFirstFrame() override;
  void OnFrame() override;
  void OnOverlay(Overlay& overlay) override;

 private:
  void AttachGyro();
  void DetachGyro();
  void UpdateCalibration(bool onlyHorizontal);
  void UpdateCameraBaseRotation(bool onlyHorizontal);
  Quaternion GetRotFix() const;
  void ResetBaseOrientation();
  void RecalculateReferenceRotation();
  IGyroscope* Gyro() const;
  Quaternion Attitude() const;

  bool gyroEnabled = true;
  Quaternion baseIdentity = Quaternion::AboutX(90);
  Quaternion landscapeRight = Quaternion::AboutZ(90);
  Quaternion landscapeLeft = Quaternion::AboutZ(-90);
  Quaternion upsideDown = Quaternion::AboutZ(180);
  Quaternion cameraBase = Quaternion::Identity();
  Quaternion calibration = Quaternion::Identity();
  Quaternion baseOrientation = Quaternion::AboutX(90);
  Quaternion baseOrientationRotationFix = Quaternion::Identity();
  Quaternion referanceRotation = Quaternion::Identity();
};

}  // namespace seeker
