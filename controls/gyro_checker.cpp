/*
 * Remembers a gyroscope-or-touch choice in isGyro and acts on it in two stages. Selecting only
 * records the choice (and, for the gyroscope, wakes the sensor); SetGyroChecker and DisableGyro
 * later switch the matching control on or off. Before the first frame the device is probed once,
 * and a failed probe shuts the gyroscope choice, so a tap can no longer reach SelectGyro.
 */
#include "controls/gyro_checker.h"

#include "controls/gyro_controller.h"
#include "core/components/physics.h"
#include "core/components/ui.h"
#include "core/services/camera.h"
#include "core/services/device_state.h"
#include "core/services/gyroscope.h"
#include "search/royal_game.h"

namespace seeker {

namespace {

// The choice's tap receivers: its collider and, on the canvas, its button.
void ShutTaps(SceneObject& choice) {
  for (const auto& c : choice.Components()) {
    // Components that are no longer alive can still be in the list; they are passed over before
    // any cast.
    if (!c->IsAlive()) continue;
    if (auto* collider = dynamic_cast<Collider*>(c.get())) collider->SetEnabled(false);
    // The button component itself stays enabled and only stops taking input, unlike the collider,
    // which is disabled outright.
    if (auto* button = dynamic_cast<Button*>(c.get())) button->SetInteractable(false);
  }
}

}  // namespace

const ComponentType& GyroChecker::StaticType() {
  static const ComponentType type = ComponentType::Builder<GyroChecker>("GyroChecker")
                                        .Private("GS", &GyroChecker::GS)
                                        .Field("gyroScript", &GyroChecker::gyroScript)
                                        .Field("touchScript", &GyroChecker::touchScript)
                                        .Field("gyroObject", &GyroChecker::gyroObject)
                                        .Field("gyroLabel", &GyroChecker::gyroLabel)
                                        .Private("isGyro", &GyroChecker::isGyro)
                                        .Private("setRequests", &GyroChecker::setRequests)
                                        .Private("disableRequests", &GyroChecker::disableRequests)
                                        .Required("gyroScript", "touchScript", "gyroObject", "gyroLabel")
                                        .Operation("SelectGyro", &GyroChecker::SelectGyro)
                                        .Operation("SelectTouch", &GyroChecker::SelectTouch)
                                        .Operation("SetGyroChecker", &GyroChecker::SetGyroChecker)
                                        .Operation("DisableGyro", &GyroChecker::DisableGyro)
                                        .Operation("IsGyro", &GyroChecker::IsGyro)
                                        .Build();
  return type;
}

void GyroChecker::OnCreate() { Instance.Set(this); }

void GyroChecker::OnBeforeFirstFrame() {
  GS = RoyalGame::Instance.Get();
  CheckSystem();
}

void GyroChecker::CheckSystem() {
  IGyroscope* gyro = GetHost().Find<IGyroscope>();
  // A host with no gyroscope service and a gyroscope that reports itself unsupported are treated
  // alike.
  if (gyro && gyro->IsSupported()) return;
  SetActive(gyroLabel, true);
  if (SceneObject* choice = gyroObject.Get()) ShutTaps(*choice);
}

void GyroChecker::SelectGyro() {
  isGyro = true;
  // Wakes the sensor only; the controller component is enabled later, by SetGyroChecker.
  if (GyroController* controller = gyroScript.Get()) controller->EnableGyro();
}

void GyroChecker::SelectTouch() { isGyro = false; }

void GyroChecker::SetGyroChecker() {
  // Counted before the branch, so a request shows up even when the handle below is empty.
  ++setRequests;
  if (isGyro) {
    if (GyroController* controller = gyroScript.Get()) controller->SetEnabled(true);
  } else {
    SetActive(touchScript, true);
  }
}

void GyroChecker::DisableGyro() {
  ++disableRequests;
  // The request is already counted here; with touch chosen, neither the sensor nor the controller
  // is touched.
  if (!isGyro) return;
  if (GyroController* controller = gyroScript.Get()) {
    // The controller's DisableGyro stops just the sensor, so the component is disabled as a
    // separate step. isGyro stays set: the player's choice outlives the end of a game.
    controller->DisableGyro();
    controller->SetEnabled(false);
  }
}

void GyroChecker::OnApplicationQuit() {
  if (isGyro)
    if (GyroController* controller = gyroScript.Get()) controller->DisableGyro();
}

}  // namespace seeker
