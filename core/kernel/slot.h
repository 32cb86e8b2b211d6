#pragma once
// Instance slots: the static `Instance` of a scene-wide controller. The last
// instance created takes the slot; the slot reads empty once that component is destroyed.

#include "core/kernel/object.h"

namespace seeker {

template <class T>
class InstanceSlot {
 public:
  T* Get() const { return handle_.Get(); }
  T* operator->() const { return handle_.Get(); }
  explicit operator bool() const { return handle_.Get() != nullptr; }
  void Set(T* instance) { handle_ = Handle<T>(instance); }
  void Clear() { handle_.Reset(); }

 private:
  Handle<T> handle_;
};

}  // namespace seeker
