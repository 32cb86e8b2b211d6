/*
 * Lists the two components' fields and operations for the reflection table, and carries a control
 * choice from the panel to the settings holder. The two classes meet only in the static Instance
 * slot: a holder's OnCreate fills it, and the chooser reads it on each selection. A selection made
 * before that OnCreate has run therefore finds nothing to write to.
 */
#include "controls/game_settings.h"

#include "core/kernel/log.h"

namespace seeker {

const ComponentType& GameSettings::StaticType() {
  // Built once, on the first call, and shared from then on; callers hold a reference to this one
  // static object.
  static const ComponentType type = ComponentType::Builder<GameSettings>("GameSettings")
                                        .Field("dontDestroy", &GameSettings::dontDestroy)
                                        .Field("controlsType", &GameSettings::controlsType)
                                        .Field("totalDistancePrefName", &GameSettings::totalDistancePrefName)
                                        .Field("currentDistancePrefName", &GameSettings::currentDistancePrefName)
                                        .Field("selectedCar", &GameSettings::selectedCar)
                                        .Operation("ReloadNormalBanner", &GameSettings::ReloadNormalBanner)
                                        .Operation("ShowInterstitialBanner", &GameSettings::ShowInterstitialBanner)
                                        .Operation("SaveToLeaderBoard", &GameSettings::SaveToLeaderBoard)
                                        .Build();
  return type;
}

void GameSettings::OnCreate() {
  // Without dontDestroy the slot is simply overwritten, so the holder created last is the one the
  // chooser writes to.
  if (!dontDestroy)
    Instance.Set(this);
  else
    ClaimKeptInstance(Instance, this);
  // Runs on both branches, so whatever selectedCar held before this call is dropped.
  selectedCar = 0;
}

const ComponentType& ControlsChooser::StaticType() {
  static const ComponentType type = ComponentType::Builder<ControlsChooser>("ControlsChooser")
                                        .Field("controlsContainer", &ControlsChooser::controlsContainer)
                                        .Required("controlsContainer")
                                        .Operation("OpenControlsChooser", &ControlsChooser::OpenControlsChooser)
                                        .Operation("CloseControlsChooser", &ControlsChooser::CloseControlsChooser)
                                        .Operation("SelectAcceleration", &ControlsChooser::SelectAcceleration)
                                        .Operation("SelectSimpleControls", &ControlsChooser::SelectSimpleControls)
                                        .Build();
  return type;
}

void ControlsChooser::OpenControlsChooser() { SetActive(controlsContainer, true); }
void ControlsChooser::CloseControlsChooser() { SetActive(controlsContainer, false); }

// A choice needs a live settings holder; without one it is refused with a line.
void ControlsChooser::SelectAcceleration() {
  // The slot is read at the moment of the tap and not cached, so the choice goes to whichever
  // holder is current. The panel stays as it is; closing it is an operation of its own.
  if (GameSettings* settings = GameSettings::Instance.Get())
    settings->controlsType = ControlsType::Accelerometer;
  else
    Log::Error("ControlsChooser: no GameSettings holder to keep the choice");
}

void ControlsChooser::SelectSimpleControls() {
  if (GameSettings* settings = GameSettings::Instance.Get())
    settings->controlsType = ControlsType::Simple;
  else
    Log::Error("ControlsChooser: no GameSettings holder to keep the choice");
}

}  // namespace seeker
