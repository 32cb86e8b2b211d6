#pragma once
// Program-wide state (static events, static flags) lives here so that a new run
// of the program, and every test, starts it fresh.

#include <functional>

namespace seeker {

namespace ProgramState {
/// Registers a function that puts one piece of program-wide state back to its start value.
void OnReset(std::function<void()> reset);
/// Puts all registered program-wide state back to its start value.
void Reset();
}  // namespace ProgramState

/// A static value that starts at `initial` in every program run.
template <class T>
class ProgramStatic {
 public:
  explicit ProgramStatic(T initial) : initial_(initial), value_(initial) {
    ProgramState::OnReset([this] { value_ = initial_; });
  }
  ProgramStatic& operator=(const T& v) {
    value_ = v;
    return *this;
  }
  operator const T&() const { return value_; }  // NOLINT
  T& Value() { return value_; }

 private:
  T initial_;
  T value_;
};

}  // namespace seeker
