#pragma once
// Resumable routines as C++20 coroutines. A routine is a member function of a
// component that returns Routine and co_awaits one of the waits below; it is
// hosted by a component (Component::StartRoutine) and ends with that component.
//
// Never write a routine as a capturing lambda, and take its parameters by value:
// the coroutine's frame outlives the lambda object and the caller's arguments once
// it first suspends, so captures and references would dangle.

#include <coroutine>
#include <cstddef>
#include <memory>
#include <utility>

namespace seeker {

/// An asynchronous level load, done once the new level replaced the old (or was refused).
class LoadOperation {
 public:
  bool IsDone() const { return done_; }
  void Finish() { done_ = true; }

 private:
  bool done_ = false;
};

/// Resume after this many seconds of real time (unaffected by the time scale).
struct WaitSeconds {
  float seconds;
};
/// Resume once the current frame's per-frame steps have all run.
struct WaitEndOfFrame {};
/// Resume once the level load has finished.
struct WaitLevelLoad {
  // A constructor, not an aggregate: g++ 12 destroys a braced aggregate temporary
  // in a co_await operand twice, which would drop the load's count twice.
  WaitLevelLoad(std::shared_ptr<const LoadOperation> operation) : load(std::move(operation)) {}
  std::shared_ptr<const LoadOperation> load;
};

enum class RoutineWait { None, Seconds, EndOfFrame, LevelLoad };

class Routine {
 public:
  struct promise_type {
    RoutineWait wait = RoutineWait::None;
    float seconds = 0;
    std::shared_ptr<const LoadOperation> load;

    // Routine frames come from free lists kept per size, so that a routine that
    // starts the next step of itself every so often allocates nothing once warm.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    // The scheduler runs the first step itself, the moment the routine is started.
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    std::suspend_always await_transform(WaitSeconds w) {
      wait = RoutineWait::Seconds;
      seconds = w.seconds;
      return {};
    }
    std::suspend_always await_transform(WaitEndOfFrame) {
      wait = RoutineWait::EndOfFrame;
      return {};
    }
    std::suspend_always await_transform(WaitLevelLoad w) {
      wait = RoutineWait::LevelLoad;
      load = std::move(w.load);
      return {};
    }
  };
  using HandleType = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = other.handle_;
      other.handle_ = {};
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  bool Valid() const { return static_cast<bool>(handle_); }
  /// Hands the coroutine to the scheduler, which destroys it.
  HandleType Release() {
    HandleType h = handle_;
    handle_ = {};
    return h;
  }

 private:
  explicit Routine(HandleType h) : handle_(h) {}
  HandleType handle_;
};

}  // namespace seeker
