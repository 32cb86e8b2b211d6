#pragma once
// Where components live. Each component type's components are carved out of chunks
// of slots of that type's size, so the components a level creates together lie side
// by side in creation order and the frame loop walks memory in order instead of
// chasing pointers across the heap. A slot never moves while its component lives
// (handles and raw pointers stay valid); a freed slot goes to the next component of
// the same type. Chunks are kept for reuse, never given back.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>

namespace seeker {

class ComponentPool {
 public:
  /// Slots are aligned like any heap allocation; a component type must not ask for more.
  static constexpr std::size_t kAlignment = alignof(std::max_align_t);

  /// The pool of components of class T (made by its type's factory).
  template <class T>
  static ComponentPool& Of() {
    static_assert(alignof(T) <= kAlignment, "a component type may not be over-aligned");
    // Never destroyed: components may outlive static destruction order (a scene held
    // by a static), and every chunk stays reachable from here.
    static ComponentPool* const pool = new ComponentPool(sizeof(T));
    return *pool;
  }
  /// The shared pool of components of this size made with a plain `new`.
  static ComponentPool& OfSize(std::size_t size);

  ComponentPool(const ComponentPool&) = delete;
  ComponentPool& operator=(const ComponentPool&) = delete;

  /// A slot for one component; throws std::bad_alloc when memory runs out.
  void* Allocate();
  /// Gives back a slot of this pool.
  void Release(void* slot) noexcept;
  /// Gives back a slot of any pool, found from the slot's address and the size of the
  /// component that was made in it (the size it was allocated with).
  static void ReleaseAny(void* slot, std::size_t size) noexcept;

  std::size_t SlotSize() const { return slotSize_; }
  /// Bytes of each chunk, a power of two: chunks are aligned to their size, so the
  /// chunk of a slot is its address rounded down.
  static std::size_t ChunkBytes(std::size_t size);

 private:
  explicit ComponentPool(std::size_t size);
  struct FreeSlot {
    FreeSlot* next;
  };
  struct ChunkHeader;

  std::mutex mutex_;  // a level load's worker builds components while the main thread runs
  const std::size_t slotSize_;
  const std::size_t chunkBytes_;
  FreeSlot* free_ = nullptr;
  // The unused tail of the newest chunk.
  unsigned char* next_ = nullptr;
  unsigned char* end_ = nullptr;
  ChunkHeader* chunks_ = nullptr;
};

}  // namespace seeker
