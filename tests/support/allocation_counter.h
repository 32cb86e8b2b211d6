#pragma once
// Counts heap allocations. Including this header replaces the global allocation
// functions of the whole test executable: include it in exactly one file of it.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// GCC pairs an inlined malloc with a sized delete and warns; both sides are malloc/free here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace seeker::testing {

class AllocationCounter {
 public:
  static void Start() {
    Count() = 0;
    Counting() = true;
  }
  /// Stops counting and returns the allocations since Start.
  static long Stop() {
    Counting() = false;
    return Count().load();
  }
  static std::atomic<long>& Count() {
    static std::atomic<long> count{0};
    return count;
  }
  static std::atomic<bool>& Counting() {
    static std::atomic<bool> counting{false};
    return counting;
  }
};

namespace detail {
inline void* Allocate(std::size_t size, std::size_t alignment) {
  if (AllocationCounter::Counting().load(std::memory_order_relaxed))
    AllocationCounter::Count().fetch_add(1, std::memory_order_relaxed);
  if (size == 0) size = 1;
  if (alignment > alignof(std::max_align_t)) return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
  return std::malloc(size);
}
inline void* AllocateOrThrow(std::size_t size, std::size_t alignment) {
  if (void* p = Allocate(size, alignment)) return p;
  throw std::bad_alloc();
}
}  // namespace detail

}  // namespace seeker::testing

void* operator new(std::size_t n) { return seeker::testing::detail::AllocateOrThrow(n, 0); }
void* operator new[](std::size_t n) { return seeker::testing::detail::AllocateOrThrow(n, 0); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return seeker::testing::detail::Allocate(n, 0); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return seeker::testing::detail::Allocate(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) {
  return seeker::testing::detail::AllocateOrThrow(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return seeker::testing::detail::AllocateOrThrow(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
