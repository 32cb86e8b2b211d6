/*
 * Collects reset functions in a list built on first use, so static objects can register early, and
 * runs them in registration order.
 */
#include "core/program_state.h"

#include <vector>

namespace seeker::ProgramState {

namespace {
std::vector<std::function<void()>>& Resets() {
  static std::vector<std::function<void()>> resets;
  return resets;
}
}  // namespace

void OnReset(std::function<void()> reset) { Resets().push_back(std::move(reset)); }

void Reset() {
  for (auto& r : Resets()) r();
}

}  // namespace seeker::ProgramState
