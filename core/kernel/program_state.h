#pragma once
// Program-wide state (static events, static flags) lives here so that a new run
// of the program, and every test, starts it fresh.

#include <cstddef>
#include <functional>

namespace seeker {

namespace ProgramState {
/// Registers a function that puts one piece of program-wide state back to its start value.
/// Returns an id for Forget.
std::size_t OnReset(std::function<void()> reset);
/// Drops a registration (state that goes before the program ends).
void Forget(std::size_t id);
/// Puts all registered program-wide state back to its start value.
void Reset();
}  // namespace ProgramState

/// A static value that starts at `initial` in every program run.
template <class T>
class ProgramStatic {
 public:
  explicit ProgramStatic(T initial) : initial_(initial), value_(initial) {
    id_ = ProgramState::OnReset([this] { value_ = initial_; });
  }
  ~ProgramStatic() { ProgramState::Forget(id_); }
  ProgramStatic(const ProgramStatic&) = delete;
  ProgramStatic& operator=(const ProgramStatic&) = delete;
  ProgramStatic& operator=(const T& v) {
    value_ = v;
    return *this;
  }
  operator const T&() const { return value_; }  // NOLINT
  T& Value() { return value_; }

 private:
  T initial_;
  T value_;
  std::size_t id_ = 0;
};

}  // namespace seeker
