/*
 * Keeps a list of reset functions under increasing ids, starting at 1, and runs them in
 * registration order.
 */
#include "core/kernel/program_state.h"

#include <utility>
#include <vector>

namespace seeker::ProgramState {

namespace {
struct Registry {
  std::vector<std::pair<std::size_t, std::function<void()>>> resets;
  std::size_t next = 1;
};
Registry& Resets() {
  static Registry registry;
  return registry;
}
}  // namespace

std::size_t OnReset(std::function<void()> reset) {
  Registry& r = Resets();
  r.resets.emplace_back(r.next, std::move(reset));
  return r.next++;
}

void Forget(std::size_t id) {
  auto& list = Resets().resets;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->first == id) {
      list.erase(it);
      return;
    }
  }
}

void Reset() {
  // A reset function must not call OnReset or Forget, since either changes the vector this loop is
  // walking.
  for (auto& [id, reset] : Resets().resets) reset();
}

}  // namespace seeker::ProgramState
