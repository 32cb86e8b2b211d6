#pragma once
// Parameterless callbacks bound to a target, and events: ordered lists of them.

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "core/kernel/object.h"
#include "core/kernel/program_state.h"

namespace seeker {

namespace detail {
/// One writable byte per bound method: distinct addresses that identical-code
/// folding cannot merge, so two methods never compare equal.
template <auto Method>
struct MethodKey {
  static inline char key = 0;
};
}  // namespace detail

class Callback {
 public:
  Callback() = default;

  /// Calls target->Method(). Skipped, never called, once the target is destroyed.
  template <auto Method, class T>
  static Callback Bind(T* target) {
    Callback c;
    c.key_ = &detail::MethodKey<Method>::key;
    c.identity_ = static_cast<const void*>(target);
    c.token_ = static_cast<const Object*>(target)->Token();
    c.bound_ = true;
    c.fn_ = [target] { (target->*Method)(); };
    return c;
  }
  /// Calls a free (or static) function; equal to every other callback of the same function.
  template <auto Function>
  static Callback Static() {
    Callback c;
    c.key_ = &detail::MethodKey<Function>::key;
    c.fn_ = [] { Function(); };
    return c;
  }
  /// Calls a function object. `key` decides equality: callbacks with the same key
  /// (and no target) are equal. With the default key every closure is its own.
  static Callback FromFunction(std::function<void()> fn, const void* key = nullptr);

  void operator()() const;
  /// No function, or a target that is gone.
  bool IsEmpty() const;
  explicit operator bool() const { return !IsEmpty(); }

  friend bool operator==(const Callback& a, const Callback& b) {
    return a.key_ == b.key_ && a.identity_ == b.identity_;
  }

 private:
  std::function<void()> fn_;
  const void* key_ = nullptr;
  const void* identity_ = nullptr;
  std::shared_ptr<detail::Liveness> token_;
  bool bound_ = false;
};

/// An ordered list of callbacks. Subscribing appends (duplicates allowed);
/// unsubscribing takes out the last equal entry; raising runs a copy of the
/// list taken when the raise begins, in order.
class Event {
 public:
  Event() = default;
  Event(const Event& other) : list_(other.list_) {}
  Event& operator=(const Event& other) {
    list_ = other.list_;
    return *this;
  }

  void Subscribe(Callback c) { list_.push_back(std::move(c)); }
  /// Returns false when no equal entry was found.
  bool Unsubscribe(const Callback& c);
  void Raise();
  void Clear() { list_.clear(); }
  bool Empty() const { return list_.empty(); }
  std::size_t Count() const { return list_.size(); }
  std::size_t CountOf(const Callback& c) const;
  const std::vector<Callback>& Entries() const { return list_; }

  Event& operator+=(Callback c) {
    Subscribe(std::move(c));
    return *this;
  }
  Event& operator-=(const Callback& c) {
    Unsubscribe(c);
    return *this;
  }

 private:
  std::vector<Callback> list_;
  // Reused copies, one per nesting depth of Raise, so that raising allocates
  // nothing once the buffers have grown.
  std::deque<std::vector<Callback>> scratch_;  // deque: nested raises keep references valid
  std::size_t depth_ = 0;
};

/// A static event that every program run (and every test) starts empty.
class StaticEvent : public Event {
 public:
  StaticEvent() {
    id_ = ProgramState::OnReset([this] { Clear(); });
  }
  ~StaticEvent() { ProgramState::Forget(id_); }
  StaticEvent(const StaticEvent&) = delete;
  StaticEvent& operator=(const StaticEvent&) = delete;

 private:
  std::size_t id_ = 0;
};

}  // namespace seeker
