#include "core/kernel/component_pool.h"

#include <algorithm>
#include <bit>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define SEEKER_POOL_POISONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SEEKER_POOL_POISONS 1
#endif
#endif

#ifdef SEEKER_POOL_POISONS
// The address sanitizer's own interface: a freed or never-used slot stays poisoned,
// so a component used after it is destroyed is still reported as it would be on the heap.
extern "C" void __asan_poison_memory_region(void const volatile* addr, std::size_t size);
extern "C" void __asan_unpoison_memory_region(void const volatile* addr, std::size_t size);
#define POOL_POISON(addr, size) __asan_poison_memory_region((addr), (size))
#define POOL_UNPOISON(addr, size) __asan_unpoison_memory_region((addr), (size))
#else
#define POOL_POISON(addr, size) ((void)(addr), (void)(size))
#define POOL_UNPOISON(addr, size) ((void)(addr), (void)(size))
#endif

namespace seeker {

namespace {
constexpr std::size_t kMinChunkBytes = std::size_t{64} << 10;
constexpr std::size_t kSlotsAtLeast = 32;  // slots of a chunk of large components
// The first slot starts a cache line in.
constexpr std::size_t kHeaderBytes = 64;

std::size_t RoundedSlot(std::size_t size) {
  size = std::max(size, sizeof(void*));
  return (size + ComponentPool::kAlignment - 1) / ComponentPool::kAlignment * ComponentPool::kAlignment;
}
}  // namespace

struct ComponentPool::ChunkHeader {
  ComponentPool* pool;
  ChunkHeader* next;
};

std::size_t ComponentPool::ChunkBytes(std::size_t size) {
  return std::max(kMinChunkBytes, std::bit_ceil(kHeaderBytes + kSlotsAtLeast * RoundedSlot(size)));
}

ComponentPool::ComponentPool(std::size_t size) : slotSize_(RoundedSlot(size)), chunkBytes_(ChunkBytes(size)) {}

ComponentPool& ComponentPool::OfSize(std::size_t size) {
  static std::mutex mutex;
  // Never destroyed, as the pools of each type.
  static auto* const pools = new std::vector<std::pair<std::size_t, ComponentPool*>>();
  const std::size_t slot = RoundedSlot(size);
  std::lock_guard lock(mutex);
  for (const auto& [s, pool] : *pools)
    if (s == slot) return *pool;
  pools->emplace_back(slot, new ComponentPool(size));
  return *pools->back().second;
}

void* ComponentPool::Allocate() {
  std::lock_guard lock(mutex_);
  if (FreeSlot* slot = free_) {
    POOL_UNPOISON(slot, slotSize_);
    free_ = slot->next;
    return slot;
  }
  if (next_ == end_) {
    auto* chunk = static_cast<unsigned char*>(::operator new(chunkBytes_, std::align_val_t{chunkBytes_}));
    auto* header = new (chunk) ChunkHeader{this, chunks_};
    chunks_ = header;
    next_ = chunk + kHeaderBytes;
    end_ = next_ + (chunkBytes_ - kHeaderBytes) / slotSize_ * slotSize_;
    POOL_POISON(next_, static_cast<std::size_t>(end_ - next_));
  }
  void* slot = next_;
  next_ += slotSize_;
  POOL_UNPOISON(slot, slotSize_);
  return slot;
}

void ComponentPool::Release(void* slot) noexcept {
  if (!slot) return;
  std::lock_guard lock(mutex_);
  auto* f = static_cast<FreeSlot*>(slot);
  f->next = free_;
  free_ = f;
  // The link stays readable to the pool only.
  POOL_POISON(slot, slotSize_);
}

void ComponentPool::ReleaseAny(void* slot, std::size_t size) noexcept {
  if (!slot) return;
  const auto address = reinterpret_cast<std::uintptr_t>(slot);
  auto* header = reinterpret_cast<ChunkHeader*>(address & ~(std::uintptr_t{ChunkBytes(size)} - 1));
  header->pool->Release(slot);
}

}  // namespace seeker
