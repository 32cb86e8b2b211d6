// Counts heap allocations made while a level runs. The replacements of the global
// operator new and delete below are for the whole test_core executable; they only
// count while `counting` is set.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "core/components/ui.h"
#include "core/kernel/callback.h"
#include "core/kernel/format.h"
#include "core/kernel/slot.h"
#include "tests/core/recorder.h"

namespace {
// Neither variable is atomic, so the counted stretch has to run on a single thread for the total
// to be exact.
bool counting = false;
std::size_t allocations = 0;

// Each replacement of operator new below ends up here, so one counter sees them all. A failed
// request is counted too and comes back as null, which the throwing forms turn into bad_alloc and
// the nothrow forms hand on.
void* Allocate(std::size_t size, std::size_t alignment = 0) {
  if (counting) ++allocations;
  // malloc(0) may return null, which would look like a failure, while operator new must give a
  // valid pointer even for zero bytes.
  if (size == 0) size = 1;
  if (alignment > alignof(std::max_align_t)) {
    // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up: 100
    // bytes at alignment 64 become (100 + 63) / 64 * 64 = 128. Smaller alignments skip this, as
    // malloc already meets them.
    size = (size + alignment - 1) / alignment * alignment;
    return std::aligned_alloc(alignment, size);
  }
  return std::malloc(size);
}
void* AllocateOrThrow(std::size_t size, std::size_t alignment = 0) {
  if (void* p = Allocate(size, alignment)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return AllocateOrThrow(n); }
void* operator new[](std::size_t n) { return AllocateOrThrow(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) { return AllocateOrThrow(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return AllocateOrThrow(n, static_cast<std::size_t>(a)); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(n, static_cast<std::size_t>(a));
}
// Memory from malloc and from aligned_alloc may both be given to free, so no delete form needs to
// know which new made the block.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace seeker::testing {
namespace {

// Raises its event every frame, for every listener subscribed.
class Beacon : public Component {
 public:
  static const ComponentType& StaticType() {
    static const ComponentType type = ComponentType::Builder<Beacon>("Beacon").Build();
    return type;
  }
  const ComponentType& GetType() const override { return StaticType(); }
  static inline InstanceSlot<Beacon> Instance;

  // The slot is filled at creation, before any clock reaches its OnBeforeFirstFrame and subscribes
  // through it.
  void OnCreate() override { Instance.Set(this); }
  void OnFrame() override { pulsed.Raise(); }

  Event pulsed;
};

// A countdown clock with the kinds of work a game's per-frame steps do.
class Clock : public Component {
 public:
  static const ComponentType& StaticType() {
    static const ComponentType type =
        ComponentType::Builder<Clock>("Clock").Operation("Chime", &Clock::Chime).Build();
    return type;
  }
  const ComponentType& GetType() const override { return StaticType(); }

  // Needs a TextLabel and a FillSprite on the same object and a Beacon in the scene, as the
  // pointers are used unchecked. The subscription, the routine and the first delayed call are all
  // set up here, so their one-time allocations fall into the warm-up frames.
  void OnBeforeFirstFrame() override {
    label = Owner().GetComponent<TextLabel>();
    fill = Owner().GetComponent<FillSprite>();
    Beacon::Instance->pulsed += Callback::Bind<&Clock::Pulse>(this);
    StartRoutine(Blink());
    Invoke("Chime", 0.1f);
  }
  void OnFrame() override {
    remaining -= GetTime().deltaTime;
    const int whole = static_cast<int>(remaining);
    // The text is a member so that its buffer is reused; a local string could allocate in each
    // frame once the text outgrew its internal buffer.
    FormatMinutesSeconds(text, whole / 60, whole % 60);
    label->SetText(text);
    fill->SetFillAmount(remaining / 600);
    jitter += GetRandom().Range(-1.0f, 1.0f) + static_cast<float>(GetRandom().Range(0, 3));
  }
  void Pulse() { ++pulses; }
  void Chime() {
    ++chimes;
    Invoke("Chime", 0.1f);  // a repeating delayed call
  }
  // Runs for as long as the component keeps it. The coroutine is created once and then only
  // resumed, so the loop exercises both kinds of wait without making a new routine.
  Routine Blink() {
    for (;;) {
      co_await WaitEndOfFrame{};
      ++blinks;
      co_await WaitSeconds{0.05f};
    }
  }

  float remaining = 600;
  float jitter = 0;
  int pulses = 0, chimes = 0, blinks = 0;
  std::string text;
  TextLabel* label = nullptr;
  FillSprite* fill = nullptr;
};

class PerFrameAllocation : public SceneTest {};

TEST_F(PerFrameAllocation, NoneOnceTheLevelRuns) {
  scene.BeginBatch();
  scene.CreateObject("Beacon").AddComponent<Beacon>();
  std::vector<Clock*> clocks;
  for (int i = 0; i < 4; ++i) {
    SceneObject& o = scene.CreateObject("Clock" + std::to_string(i));
    o.AddComponent<TextLabel>();
    o.AddComponent<FillSprite>();
    clocks.push_back(&o.AddComponent<Clock>());
  }
  scene.EndBatch();
  // Switches a clock off and on, as screens and effects are.
  auto frame = [&](int i) {
    // Clock 3 runs on even frames, and the object of clock 2 is inactive on each multiple of
    // three. Clocks 0 and 1 are left alone, so the exact totals below are read from clock 0.
    clocks[3]->SetEnabled(i % 2 == 0);
    clocks[2]->Owner().SetActive(i % 3 != 0);
    scene.Frame(1 / 60.0f);
  };
  for (int i = 0; i < 3; ++i) frame(i);  // warm-up: buffers reach their working size

  allocations = 0;
  counting = true;
  for (int i = 0; i < 1000; ++i) frame(i);
  // Counting stops before the expectations, whose own work may allocate.
  counting = false;

  EXPECT_EQ(allocations, 0u);
  // Three warm-up frames plus 1000 counted ones; the first is included because clocks subscribe
  // before the beacon's first OnFrame.
  EXPECT_EQ(clocks[0]->pulses, 1003);
  // About 16.7 s pass, room for some 167 chimes at 0.1 s each, so the bound leaves slack for
  // rounding to whole frames.
  EXPECT_GT(clocks[0]->chimes, 100);
  EXPECT_GT(clocks[0]->blinks, 150);
  // 1003 / 60 is about 16.72 s, leaving 583.28 s; cut to 583, that is 9 minutes and 43 seconds.
  EXPECT_EQ(clocks[0]->label->Text(), "09:43");  // 600 s less 1003 frames
}

}  // namespace
}  // namespace seeker::testing
