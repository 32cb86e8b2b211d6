// The window's module (seeker_window.so): what the seeker executable looks up in it
// when a window is first asked for. The module takes the game, the host and the
// runtime from the executable that loads it, so that both share one program state.

#include "app/lib/play.h"
#include "app/lib/scenario_window.h"
#include "app/window/module.h"

extern "C" {

int SeekerWindowRunPlay(const seeker::PlayOptions* options, std::ostream* out, std::ostream* err) {
  return seeker::RunPlay(*options, *out, *err);
}

seeker::ScenarioFrontEnd* SeekerWindowOpenScenarioFrontEnd(std::string* error) {
  return seeker::OpenWindowScenarioFrontEnd(*error).release();
}

}
