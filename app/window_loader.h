#pragma once
// The window, for the seeker executable: RunPlay and OpenWindowScenarioFrontEnd run in
// the window's module, opened beside the executable the first time one is called.
// (Other names than the module's own, so that the module never calls back into these.)

#include <memory>
#include <ostream>
#include <string>

#include "app/lib/play.h"
#include "app/lib/scenario.h"

namespace seeker {

/// RunPlay; says on `err` why when the module does not open.
int RunPlayInWindowModule(const PlayOptions& options, std::ostream& out, std::ostream& err);
/// OpenWindowScenarioFrontEnd; null with the reason in `error` (the module's too).
std::unique_ptr<ScenarioFrontEnd> OpenWindowModuleScenarioFrontEnd(std::string& error);

}  // namespace seeker
