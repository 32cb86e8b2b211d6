#include "core/routine.h"

#include <exception>
#include <string>

#include "core/log.h"

namespace seeker {

void Routine::promise_type::unhandled_exception() {
  // A failing routine ends; it never takes the frame down with it.
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("A routine failed and was stopped: ") + e.what());
  } catch (...) {
    Log::Error("A routine failed and was stopped");
  }
}

}  // namespace seeker
