/*
 * Turns its object to follow the device's attitude. AttachGyro takes a snapshot of the starting
 * pose (base orientation, calibration, camera base) and folds the first two into
 * referanceRotation. OnFrame then multiplies the live attitude by that reference, converts the
 * result to the scene's axes, places it on top of the base rotation and eases the transform
 * towards it. The debug overlay shows these values and can redo single steps.
 */
#include "controls/gyro_controller.h"

#include <cstdio>

#include "core/services/device_state.h"
#include "core/services/overlay.h"
#include "core/services/preferences.h"

namespace seeker {

namespace {

// Compared with squared lengths: a flattened vector shorter than about 0.00001 counts as having no
// direction.
constexpr float kZeroSqr = 9.99999944e-11f;

// One overlay line: a caption and a quaternion, formatted on the stack.
struct Line {
  char text[160];
  std::string_view View() const { return text; }
};

Line WithQuaternion(const char* caption, Quaternion q) {
  Line line;
  // snprintf returns the caption's length, and the quaternion is written from there over the
  // terminator. "Calibration: " is 13 characters, which leaves 147 of the 160 bytes. A caption
  // must stay shorter than the buffer, or the remaining size would wrap around.
  int n = std::snprintf(line.text, sizeof line.text, "%s", caption);
  if (n < 0) n = 0;
  FormatQuaternion(line.text + n, sizeof line.text - static_cast<std::size_t>(n), q);
  return line;
}

}  // namespace

const ComponentType& GyroController::StaticType() {
  static const ComponentType type =
      ComponentType::Builder<GyroController>("GyroController")
          .Private("gyroEnabled", &GyroController::gyroEnabled)
          .Private("baseIdentity", &GyroController::baseIdentity)
          .Private("landscapeRight", &GyroController::landscapeRight)
          .Private("landscapeLeft", &GyroController::landscapeLeft)
          .Private("upsideDown", &GyroController::upsideDown)
          .Private("cameraBase", &GyroController::cameraBase)
          .Private("calibration", &GyroController::calibration)
          .Private("baseOrientation", &GyroController::baseOrientation)
          .Private("baseOrientationRotationFix", &GyroController::baseOrientationRotationFix)
          .Private("referanceRotation", &GyroController::referanceRotation)
          .Field("debug", &GyroController::debug)
          .Field("playerRotation", &GyroController::playerRotation)
          .Field("takeParentRotation", &GyroController::takeParentRotation)
          .Validate([](const GyroController& g, std::vector<std::string>& problems) {
            // Without a parent OnFrame falls back to cameraBase and the flag has no effect, so the
            // setting is reported as a problem.
            if (g.takeParentRotation && !g.Owner().Parent())
              problems.push_back("takeParentRotation: is set but " + g.Owner().Path() + " has no parent");
          })
          .Operation("EnableGyro", &GyroController::EnableGyro)
          .Operation("DisableGyro", &GyroController::DisableGyro)
          .Build();
  return type;
}

void GyroController::OnCreate() { Instance.Set(this); }

IGyroscope* GyroController::Gyro() const { return GetHost().Find<IGyroscope>(); }

Quaternion GyroController::Attitude() const {
  IGyroscope* gyro = Gyro();
  // With no gyroscope the attitude is identity, so the calibration and frame maths run unchanged.
  return gyro ? gyro->Attitude() : Quaternion::Identity();
}

void GyroController::EnableGyro() {
  if (IGyroscope* gyro = Gyro()) gyro->SetEnabled(true);
}

void GyroController::DisableGyro() {
  if (IGyroscope* gyro = Gyro()) gyro->SetEnabled(false);
}

// Mirrors the z axis to change handedness. Since q and -q are the same rotation, (x, y, -z, -w)
// equals (-x, -y, z, w): turns about x and y reverse, turns about z keep their sense. Identity
// becomes (0, 0, 0, -1), which is still no rotation.
Quaternion GyroController::ConvertRotation(Quaternion q) { return {q.x, q.y, -q.z, -q.w}; }

Quaternion GyroController::GetRotFix() const { return Quaternion::Identity(); }

void GyroController::OnBeforeFirstFrame() { AttachGyro(); }

void GyroController::AttachGyro() {
  // The order matters: calibration uses the rotation fix set by ResetBaseOrientation, and the
  // reference is built from both results, so it comes last.
  EnableGyro();
  gyroEnabled = true;
  ResetBaseOrientation();
  UpdateCalibration(true);
  UpdateCameraBaseRotation(true);
  RecalculateReferenceRotation();
}

// Stops OnFrame from steering; the sensor itself stays on.
void GyroController::DetachGyro() { gyroEnabled = false; }

void GyroController::ResetBaseOrientation() {
  baseOrientationRotationFix = GetRotFix();
  baseOrientation = baseOrientationRotationFix * baseIdentity;
}

void GyroController::UpdateCalibration(bool onlyHorizontal) {
  const Quaternion a = Attitude();
  if (!onlyHorizontal) {
    calibration = a;
    return;
  }
  // Takes the device's -z axis in attitude space and drops its z part, leaving only a heading. An
  // identity attitude gives (0, 0, -1), which flattens to zero; a zero vector has no heading, so
  // calibration becomes identity.
  const Vector3 d = a * Vector3{0, 0, -1};
  const Vector3 v{d.x, d.y, 0};
  if (v.SqrMagnitude() < kZeroSqr)
    calibration = Quaternion::Identity();
  else
    calibration = Quaternion::FromToRotation(baseOrientationRotationFix * Vector3::Up(), v);
}

void GyroController::UpdateCameraBaseRotation(bool onlyHorizontal) {
  if (!onlyHorizontal) {
    cameraBase = GetTransform().Rotation();
    return;
  }
  // Keeps the camera's heading and drops its pitch. Looking straight up or down leaves nothing
  // after flattening, hence the identity fallback.
  const Vector3 f = GetTransform().Forward();
  const Vector3 v{f.x, 0, f.z};
  if (v.SqrMagnitude() < kZeroSqr)
    cameraBase = Quaternion::Identity();
  else
    cameraBase = Quaternion::FromToRotation(Vector3::Forward(), v);
}

void GyroController::RecalculateReferenceRotation() {
  // This is the inverse of calibration * baseOrientation, so an attitude equal to that product
  // cancels to identity in OnFrame and leaves the camera at its base.
  referanceRotation = Quaternion::Inverse(baseOrientation) * Quaternion::Inverse(calibration);
}

void GyroController::OnFrame() {
  if (!gyroEnabled) return;
  Quaternion base = cameraBase;
  // The parent's rotation is read anew on each frame, so a turning parent carries the view along;
  // cameraBase then goes unused.
  if (takeParentRotation)
    if (Transform* parent = GetTransform().Parent()) base = parent->Rotation();
  const Quaternion a = Attitude();
  const Quaternion target = base * (ConvertRotation(referanceRotation * a) * GetRotFix());
  // Covers a fixed share of the remaining angle per frame, with no time step. At a factor of 0.2,
  // a gap of 90 degrees closes by 18, then by 14.4 of the remaining 72.
  GetTransform().SetRotation(Quaternion::Slerp(GetTransform().Rotation(), target, lowPassFilterFactor));
}

void GyroController::OnOverlay(Overlay& overlay) {
  if (!debug) return;
  IGyroscope* gyro = Gyro();
  char text[160];
  // Shown when the host has no DeviceState.
  ScreenOrientation orientation = ScreenOrientation::Portrait;
  if (auto* device = GetHost().Find<DeviceState>()) orientation = device->orientation;
  std::string_view name = ScreenOrientationName(orientation);
  // A string_view need not end in a terminator, so its length is passed along with the pointer.
  std::snprintf(text, sizeof text, "Orientation: %.*s", static_cast<int>(name.size()), name.data());
  overlay.Label(text);
  // The view points into a temporary Line, which lives until the Label call has returned.
  overlay.Label(WithQuaternion("Calibration: ", calibration).View());
  overlay.Label(WithQuaternion("Camera base: ", cameraBase).View());
  overlay.Label(WithQuaternion("input.gyro.attitude: ", Attitude()).View());
  overlay.Label(WithQuaternion("transform.rotation: ", GetTransform().Rotation()).View());

  // A missing gyroscope reads as off, and pressing its button does nothing.
  std::snprintf(text, sizeof text, "On/off gyro: %s", BoolText(gyro && gyro->Enabled()));
  if (overlay.Button(text, 100))
    if (gyro) gyro->SetEnabled(!gyro->Enabled());
  std::snprintf(text, sizeof text, "On/off gyro controller: %s", BoolText(gyroEnabled));
  // Switching back on goes through AttachGyro, so the pose at that moment becomes the new
  // reference.
  if (overlay.Button(text, 100)) {
    if (gyroEnabled)
      DetachGyro();
    else
      AttachGyro();
  }
  if (overlay.Button("Update gyro calibration (Horizontal only)", 80)) UpdateCalibration(true);
  if (overlay.Button("Update camera base rotation (Horizontal only)", 80)) UpdateCameraBaseRotation(true);
  if (overlay.Button("Reset base orientation", 80)) ResetBaseOrientation();
  // While gyroEnabled is set, the next OnFrame starts easing from identity back to the target.
  if (overlay.Button("Reset camera rotation", 80)) GetTransform().SetRotation(Quaternion::Identity());
}

}  // namespace seeker
