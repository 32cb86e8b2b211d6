#include "core/kernel/routine.h"

#include <exception>
#include <string>

#include "core/kernel/log.h"

namespace seeker {

namespace {
constexpr std::size_t kGranule = 64;
constexpr std::size_t kBuckets = 32;  // frames up to 2 KiB are pooled
struct FreeFrame {
  FreeFrame* next;
};
// Routines run on the main thread; a free list per thread keeps any other one apart.
thread_local FreeFrame* freeFrames[kBuckets] = {};

std::size_t BucketOf(std::size_t size) { return (size + kGranule - 1) / kGranule; }
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  const std::size_t bucket = BucketOf(size);
  if (bucket >= kBuckets) return ::operator new(size);
  if (FreeFrame* f = freeFrames[bucket]) {
    freeFrames[bucket] = f->next;
    return f;
  }
  return ::operator new(bucket * kGranule);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  const std::size_t bucket = BucketOf(size);
  if (bucket >= kBuckets) {
    ::operator delete(frame);
    return;
  }
  auto* f = static_cast<FreeFrame*>(frame);
  f->next = freeFrames[bucket];
  freeFrames[bucket] = f;
}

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
