/*
 * Checks callback equality and how an event stores, removes and runs its callbacks. Listeners
 * write their name and method to a shared journal, so comparing the journal with a list of strings
 * proves both which handlers ran and in what order. A listener can also run a hook in the middle
 * of a raise, which lets tests change the event, raise it again or destroy objects at that point.
 * Where a test raises more than once, the journal is cleared in between to tell the raises apart.
 */
#include <gtest/gtest.h>

#include "core/kernel/callback.h"
#include "tests/core/recorder.h"

namespace seeker::testing {
namespace {

using Strings = std::vector<std::string>;

class Listener : public Component {
 public:
  static const ComponentType& StaticType() {
    static const ComponentType type = ComponentType::Builder<Listener>("Listener").Build();
    return type;
  }
  const ComponentType& GetType() const override { return StaticType(); }

  // Same bodies on purpose: identical code must not make the methods equal.
  void Hit() { Note(Owner().Name() + ".Hit"); }
  void Also() { Note(Owner().Name() + ".Also"); }

  // Runs only from Act, after the journal entry is written, so the handler shows up before
  // anything its hook causes. An empty function is allowed and skipped.
  std::function<void(Listener&)> whenHit;
  void Act() {
    Note(Owner().Name() + ".Act");
    if (whenHit) whenHit(*this);
  }
};

class EventTest : public SceneTest {
 protected:
  Listener& Make(std::string name) { return scene.CreateObject(std::move(name)).AddComponent<Listener>(); }
  static Callback HitOf(Listener& l) { return Callback::Bind<&Listener::Hit>(&l); }
  static Callback AlsoOf(Listener& l) { return Callback::Bind<&Listener::Also>(&l); }
  static Callback ActOf(Listener& l) { return Callback::Bind<&Listener::Act>(&l); }
};

class Callbacks : public EventTest {};

TEST_F(Callbacks, EqualWhenSameFunctionOnTheSameTarget) {
  Listener& a = Make("A");
  Listener& b = Make("B");
  EXPECT_EQ(HitOf(a), HitOf(a));
  EXPECT_FALSE(HitOf(a) == AlsoOf(a)) << "another method with the same code";
  EXPECT_FALSE(HitOf(a) == HitOf(b)) << "the same method on another target";

  auto key = std::make_shared<int>(0);
  // The two lambdas have different types, yet the shared key makes their callbacks equal. Without
  // a key, separately made ones differ even with the same empty body.
  EXPECT_EQ(Callback::FromFunction([] {}, key.get()), Callback::FromFunction([] {}, key.get()));
  EXPECT_FALSE(Callback::FromFunction([] {}) == Callback::FromFunction([] {}));
}

class Events : public EventTest {};

TEST_F(Events, SubscribeAppendsDuplicatesAndRaiseRunsInOrder) {
  Listener& a = Make("A");
  Listener& b = Make("B");
  Event e;
  e += HitOf(a);
  e += HitOf(b);
  e += HitOf(a);
  EXPECT_EQ(e.Count(), 3u);
  EXPECT_EQ(e.CountOf(HitOf(a)), 2u);
  e.Raise();
  EXPECT_EQ(Journal(), Strings({"A.Hit", "B.Hit", "A.Hit"}));
}

TEST_F(Events, UnsubscribeRemovesTheLastEqualEntry) {
  Listener& a = Make("A");
  Listener& b = Make("B");
  Event e;
  e += HitOf(a);
  e += HitOf(b);
  e += HitOf(a);
  e += AlsoOf(b);
  // The list is A.Hit, B.Hit, A.Hit, B.Also and the third entry goes. Removing the first instead
  // would journal B.Hit, A.Hit, B.Also.
  EXPECT_TRUE(e.Unsubscribe(HitOf(a)));
  EXPECT_FALSE(e.Unsubscribe(AlsoOf(a))) << "nothing equal to remove";
  e.Raise();
  EXPECT_EQ(Journal(), Strings({"A.Hit", "B.Hit", "B.Also"}));

  Journal().clear();
  e -= HitOf(a);
  // The one A.Hit left went in the line above, so this removal finds no match and must leave the
  // list unchanged.
  e -= HitOf(a);
  e.Raise();
  EXPECT_EQ(Journal(), Strings({"B.Hit", "B.Also"}));
}

TEST_F(Events, ChangesDuringARaiseAffectOnlyTheNextRaise) {
  Listener& a = Make("A");
  Listener& b = Make("B");
  Listener& c = Make("C");
  Event e;
  // Both changes happen while the list is being run: this raise still calls B, already removed,
  // and does not call C, just added.
  a.whenHit = [&](Listener&) {
    e -= HitOf(b);
    e += HitOf(c);
  };
  e += ActOf(a);
  e += HitOf(b);
  e.Raise();
  EXPECT_EQ(Journal(), Strings({"A.Act", "B.Hit"}));

  Journal().clear();
  a.whenHit = nullptr;
  e.Raise();
  EXPECT_EQ(Journal(), Strings({"A.Act", "C.Hit"}));
}

TEST_F(Events, RaiseInsideARaiseRunsTheListAsItIsThen) {
  Listener& a = Make("A");
  Listener& b = Make("B");
  Event e;
  int depth = 0;
  a.whenHit = [&](Listener&) {
    // The inner raise calls this handler again; without the guard it would add and raise without
    // end.
    if (depth++ > 0) return;
    e += HitOf(b);
    e.Raise();
  };
  e += ActOf(a);
  e.Raise();
  EXPECT_EQ(Journal(), Strings({"A.Act", "A.Act", "B.Hit"})) << "the outer raise does not reach the new entry";
}

TEST_F(Events, RaisingAnEmptyEventDoesNothing) {
  Event e;
  e.Raise();
  EXPECT_TRUE(e.Empty());
  Listener& a = Make("A");
  e += HitOf(a);
  e -= HitOf(a);
  e.Raise();
  EXPECT_TRUE(Journal().empty());
}

TEST_F(Events, CallbackWhoseTargetWasDestroyedIsSkipped) {
  Listener& a = Make("A");
  Listener& b = Make("B");
  Listener& c = Make("C");
  Event e;
  // C is destroyed while its entry is still waiting in the same raise, so liveness has to be
  // checked just before each call, not once at the start.
  a.whenHit = [&](Listener&) { scene.Destroy(c.Owner()); };
  e += ActOf(a);
  e += HitOf(b);
  e += HitOf(c);
  scene.Destroy(b.Owner());
  // Binding to a destroyed target yields an empty callback, not one that points at a dying object.
  EXPECT_TRUE(HitOf(b).IsEmpty());
  e.Raise();
  EXPECT_EQ(Journal(), Strings({"A.Act"})) << "C was destroyed by a handler of the same raise";

  Step();  // the objects are gone now; their entries must still be skipped
  Journal().clear();
  // The hook refers to c, whose object is gone after the step, so it must be cleared before A acts
  // again.
  a.whenHit = nullptr;
  e.Raise();
  EXPECT_EQ(Journal(), Strings({"A.Act"}));
}

// At namespace scope it outlives each test's scene, so entries would carry over from test to test
// without a reset.
StaticEvent gProgramWide;

TEST_F(Events, StaticEventStartsEmptyInEveryProgramRun) {
  Listener& a = Make("A");
  gProgramWide += HitOf(a);
  // Makes sure there is something to clear; otherwise the check after the reset would pass without
  // proving anything.
  ASSERT_FALSE(gProgramWide.Empty());
  ProgramState::Reset();
  EXPECT_TRUE(gProgramWide.Empty());
  gProgramWide.Raise();
  EXPECT_TRUE(Journal().empty());
}

}  // namespace
}  // namespace seeker::testing
