// Where components live: side by side with the others of their type, at addresses
// that never move, in slots that the next component of the type reuses.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "tests/core/recorder.h"

namespace seeker::testing {
namespace {

class ComponentPools : public SceneTest {};

// Each test below has a type of its own: a pool that no other test has used, so
// nothing was freed into it before.
template <int Tag, std::size_t Bytes = 8>
class Pooled : public Component {
 public:
  static const ComponentType& StaticType() {
    static const ComponentType type =
        ComponentType::Builder<Pooled>("Pooled" + std::to_string(Tag)).Field("value", &Pooled::value).Build();
    return type;
  }
  const ComponentType& GetType() const override { return StaticType(); }
  void OnFrame() override { value += 1; }

  int value = 0;
  unsigned char payload[Bytes] = {};
};

std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

TEST_F(ComponentPools, ComponentsOfATypeMadeTogetherLieSideBySideInCreationOrder) {
  using A = Pooled<1>;
  using B = Pooled<2, 200>;
  // Interleaved with other types, other objects and their names, as a level makes them.
  std::vector<Component*> as;
  for (int i = 0; i < 300; ++i) {
    SceneObject& o = scene.CreateObject("Object" + std::to_string(i));
    o.AddComponent<Recorder>();
    as.push_back(&o.AddComponent<A>());
    o.AddComponent<B>();
  }
  const std::size_t slot = ComponentPool::Of<A>().SlotSize();
  EXPECT_GE(slot, sizeof(A));
  EXPECT_LT(slot, sizeof(A) + ComponentPool::kAlignment);
  // One slot apart, except where a chunk ends and the next begins.
  int jumps = 0;
  for (std::size_t i = 1; i < as.size(); ++i) {
    EXPECT_EQ(Address(as[i]) % ComponentPool::kAlignment, 0u);
    if (Address(as[i]) - Address(as[i - 1]) != slot) ++jumps;
  }
  EXPECT_LE(jumps, static_cast<int>(as.size() * slot / ComponentPool::ChunkBytes(sizeof(A))) + 1);
}

TEST_F(ComponentPools, AFreedSlotGoesToTheNextComponentOfItsTypeAndTheOthersStayPut) {
  using A = Pooled<3>;
  std::vector<A*> made;
  std::vector<Handle<A>> handles;
  for (int i = 0; i < 10; ++i) {
    made.push_back(&scene.CreateObject("O" + std::to_string(i)).AddComponent<A>());
    made.back()->value = i;
    handles.emplace_back(made.back());
  }
  Step();
  void* freed = made[4];
  scene.Destroy(made[4]->Owner());
  EXPECT_FALSE(handles[4]);
  Step();

  A& next = scene.CreateObject("Next").AddComponent<A>();
  EXPECT_EQ(static_cast<void*>(&next), freed);
  // The handle to the destroyed one stays empty, though its slot holds a new component.
  EXPECT_FALSE(handles[4]);
  EXPECT_NE(Handle<A>(&next), handles[4]);
  for (int i = 0; i < 10; ++i) {
    if (i == 4) continue;
    ASSERT_EQ(handles[i].Get(), made[i]) << i;
    // Two frames stepped each of them once more.
    EXPECT_EQ(made[i]->value, i + 2) << i;
  }
}

TEST_F(ComponentPools, ManyComponentsOverManyChunksKeepTheirAddressesWhileOthersComeAndGo) {
  using Big = Pooled<4, 3000>;  // a few dozen a chunk
  std::vector<Big*> kept;
  std::vector<SceneObject*> passing;
  for (int round = 0; round < 4; ++round) {
    for (int i = 0; i < 100; ++i) {
      Big& b = scene.CreateObject("Kept").AddComponent<Big>();
      b.value = static_cast<int>(kept.size());
      kept.push_back(&b);
      passing.push_back(&scene.CreateObject("Passing").AddComponent<Big>().Owner());
    }
    for (SceneObject* o : passing) scene.Destroy(*o);
    passing.clear();
    Step();
  }
  std::set<Component*> distinct(kept.begin(), kept.end());
  EXPECT_EQ(distinct.size(), kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    ASSERT_TRUE(kept[i]->IsAlive());
    // Stepped in every frame since it was made: one more each round after its own.
    EXPECT_EQ(kept[i]->value, static_cast<int>(i) + 4 - static_cast<int>(i / 100)) << i;
  }
}

// Made without its type's factory: a plain `new` takes a slot of the pool of its size.
class Plain : public Component {
 public:
  explicit Plain(int v) : value(std::to_string(v) + " and a text too long for the string's own buffer") {}
  static const ComponentType& StaticType() {
    static const ComponentType type = ComponentType::Builder<Plain>("Plain").Build();
    return type;
  }
  const ComponentType& GetType() const override { return StaticType(); }
  Plain() = default;
  std::string value;
};

TEST_F(ComponentPools, ComponentsMadeWithAPlainNewAreFreedAsTheyWereMade) {
  SceneObject& o = scene.CreateObject("O");
  Component* first = &o.AddComponent(std::make_unique<Plain>(1));
  Component& second = o.AddComponent(std::unique_ptr<Component>(new Plain(2)));
  EXPECT_EQ(&first->Owner(), &o);
  scene.Destroy(*first);
  Step();
  // Standalone, never added to a scene.
  for (int i = 0; i < 3; ++i) {
    auto loose = std::make_unique<Plain>(i);
    EXPECT_FALSE(loose->IsActiveAndEnabled());
  }
  EXPECT_EQ(o.Components().size(), 1u);
  EXPECT_EQ(o.Components()[0].get(), &second);
}

class Throwing : public Component {
 public:
  static inline bool fail = false;
  Throwing() {
    if (fail) throw std::runtime_error("no");
  }
  static const ComponentType& StaticType() {
    static const ComponentType type = ComponentType::Builder<Throwing>("Throwing").Build();
    return type;
  }
  const ComponentType& GetType() const override { return StaticType(); }
};

TEST_F(ComponentPools, AConstructorThatThrowsGivesItsSlotBack) {
  std::unique_ptr<Component> made = Throwing::StaticType().Create();
  void* slot = made.get();
  made.reset();
  Throwing::fail = true;
  EXPECT_THROW(Throwing::StaticType().Create(), std::runtime_error);
  Throwing::fail = false;
  std::unique_ptr<Component> again = Throwing::StaticType().Create();
  EXPECT_EQ(static_cast<void*>(again.get()), slot);
}

TEST_F(ComponentPools, TwoThreadsMakingAndFreeingComponentsOfOneTypeNeverShareASlot) {
  // A level load's worker makes components while the main thread runs its own.
  using A = Pooled<5>;
  constexpr int kEach = 2000;
  std::vector<std::unique_ptr<Component>> made[2];
  auto work = [](std::vector<std::unique_ptr<Component>>& out) {
    for (int i = 0; i < kEach; ++i) {
      out.push_back(A::StaticType().Create());
      if (i % 3 == 0) out[out.size() / 2].reset();
    }
  };
  std::thread other(work, std::ref(made[1]));
  work(made[0]);
  other.join();
  std::set<Component*> live;
  std::size_t count = 0;
  for (auto& list : made)
    for (auto& c : list)
      if (c) {
        live.insert(c.get());
        ++count;
      }
  EXPECT_EQ(live.size(), count);
}

}  // namespace
}  // namespace seeker::testing
