#pragma once
// The entry points of the window's module, by the names the executable looks up.
// Both sides are built from the same sources in the same build, so the C++ types
// passed across are the same.

#include <ostream>
#include <string>

namespace seeker {
struct PlayOptions;
class ScenarioFrontEnd;
}  // namespace seeker

extern "C" {
/// seeker::RunPlay.
int SeekerWindowRunPlay(const seeker::PlayOptions* options, std::ostream* out, std::ostream* err);
/// seeker::OpenWindowScenarioFrontEnd: the caller owns the result (null: see `error`).
seeker::ScenarioFrontEnd* SeekerWindowOpenScenarioFrontEnd(std::string* error);
}

namespace seeker {
/// The module's file name, looked for beside the executable.
inline constexpr const char* kWindowModuleFile = "seeker_window.so";
}  // namespace seeker
