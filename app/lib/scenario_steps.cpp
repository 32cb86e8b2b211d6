// Scenario commands that run parts of a frame on their own: the before-first-frame steps.

#include <cstdint>
#include <string>

#include "app/lib/scenario.h"
#include "host/replay.h"

namespace seeker {

void RegisterStepsScenarioCommands() {
  // What a level's components do in their before-first-frame steps can be checked before any
  // per-frame step has run: no time passes, and the first frame then runs no step twice.
  RegisterScenarioCommand("start", "", [](ScenarioContext& ctx, ScenarioArgs) {
    World& world = ctx.GetWorld();
    if (ReplayRecorder* recorder = world.Recorder()) recorder->Scripted("start");
    const std::size_t ran = world.GetScene().RunBeforeFirstFrameSteps();
    ctx.Print({{"start", Value(static_cast<std::int64_t>(ran))}});
  });
}

}  // namespace seeker
