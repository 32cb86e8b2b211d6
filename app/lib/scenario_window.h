#pragma once
// `seeker run --window SCENARIO`: the scenario's frames run in a real window, with
// input handled and the frame drawn; the window's own commands (screenshot,
// expect-pixel, press, touch, drag, key, resize, inspector) act on it.

#include <memory>
#include <string>

#include "app/lib/scenario.h"

namespace seeker {

/// Opens the window (hidden, 540 x 960); null with the reason in `error` when no GL context opens.
std::unique_ptr<ScenarioFrontEnd> OpenWindowScenarioFrontEnd(std::string& error);

}  // namespace seeker
