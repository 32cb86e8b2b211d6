#pragma once
// Objects that weak handles can point at: scene objects, components, assets.

#include <memory>

namespace seeker {

class Object;

namespace detail {
/// Shared between an object and every handle to it; the object clears it when it goes.
struct Liveness {
  Object* object = nullptr;
  bool alive = true;
};
}  // namespace detail

class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() {
    if (token_) {
      token_->object = nullptr;
      token_->alive = false;
    }
  }

  /// False from the moment destruction is requested; handles read empty from then on.
  bool IsAlive() const { return alive_; }
  /// Handles taken to this object so far read empty from now on, as though it were gone,
  /// while it lives on: an object reused to stand for a new one (a footstep of the next
  /// trail) is not what they referred to. Handles taken from now on see it.
  void Reissue() {
    if (token_ && token_.use_count() > 1) {
      token_->object = nullptr;
      token_->alive = false;
      token_.reset();
    }
  }
  /// The block that handles share. Made on first use: most objects of a level are
  /// never the target of a handle, and the frame loop reads the flag kept inline.
  const std::shared_ptr<detail::Liveness>& Token() const {
    if (!token_) token_ = std::make_shared<detail::Liveness>(detail::Liveness{const_cast<Object*>(this), alive_});
    return token_;
  }

 protected:
  void MarkDead() {
    alive_ = false;
    if (token_) token_->alive = false;
  }

 private:
  bool alive_ = true;
  mutable std::shared_ptr<detail::Liveness> token_;
};

/// A weak reference that reads empty once its object is destroyed (or asked to be).
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* object) {  // NOLINT: implicit on purpose, handles stand in for pointers
    if (object) token_ = static_cast<const Object*>(object)->Token();
  }
  template <class U>
  Handle(const Handle<U>& other) : token_(other.RawToken()) {
    static_assert(std::is_base_of_v<T, U>);
  }

  T* Get() const {
    if (!token_ || !token_->alive || !token_->object) return nullptr;
    return static_cast<T*>(token_->object);
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() { token_.reset(); }

  /// True when this handle was set (to an object that may since have gone).
  bool WasSet() const { return token_ != nullptr; }
  const std::shared_ptr<detail::Liveness>& RawToken() const { return token_; }

  friend bool operator==(const Handle& a, const Handle& b) { return a.token_ == b.token_; }

 private:
  std::shared_ptr<detail::Liveness> token_;
};

}  // namespace seeker
