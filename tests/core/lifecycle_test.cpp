/*
 * Checks when a scene runs the steps of its components: creation, enabling, before the first
 * frame, per frame, disabling and destruction. Recorders write an entry into a shared journal as
 * their steps run, and the tests compare its order and counts after stepping the scene, often
 * clearing it first so that setup entries drop out. Small holder and reader components cover the
 * instance slots, which are static and so shared by all scenes. The later tests go on to
 * destruction that grows while it runs, objects kept across levels, and a scene taking over what
 * another one built in an open batch.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/kernel/slot.h"
#include "tests/core/recorder.h"

namespace seeker::testing {
namespace {

using Strings = std::vector<std::string>;

class Lifecycle : public SceneTest {};

// A controller that takes its slot at creation, and a client that reads it before
// its first frame, as the level's controllers do.
class SlotHolder : public Component {
 public:
  static const ComponentType& StaticType() {
    static const ComponentType type = ComponentType::Builder<SlotHolder>("SlotHolder").Build();
    return type;
  }
  const ComponentType& GetType() const override { return StaticType(); }
  // Static, so it belongs to the class and not to a scene: a holder made in a second scene sets
  // this same slot, which the adoption test relies on.
  static inline InstanceSlot<SlotHolder> Instance;
  void OnCreate() override { Instance.Set(this); }
};

class SlotReader : public Component {
 public:
  static const ComponentType& StaticType() {
    static const ComponentType type = ComponentType::Builder<SlotReader>("SlotReader").Build();
    return type;
  }
  const ComponentType& GetType() const override { return StaticType(); }
  // Stays null unless the slot was already filled when the before-first-frame step ran, which is
  // how a test tells that the holder's creation came earlier.
  SlotHolder* seen = nullptr;
  void OnBeforeFirstFrame() override { seen = SlotHolder::Instance.Get(); }
};

// The reader is the hard case: it is made before the holder, so it can see it only if all creation
// steps of the batch come before any before-first-frame step.
TEST_F(Lifecycle, BatchRunsEveryCreationAndEnableBeforeAnyBeforeFirstFrame) {
  scene.BeginBatch();
  auto& reader = scene.CreateObject("Reader").AddComponent<SlotReader>();  // added before the holder
  Spawn("A");
  Recorder& b = Spawn("B");
  Spawn("C", &b.Owner());
  SceneObject& off = scene.CreateObject("Off");
  off.SetActive(false);
  Spawn("D", &off);
  auto& holder = scene.CreateObject("Holder").AddComponent<SlotHolder>();
  EXPECT_TRUE(Journal().empty()) << "creation waits for the end of the batch";
  scene.EndBatch();

  // Journal index of the latest Enable among A, B and C; their before-first-frame entries must all
  // come after it.
  int lastSetup = -1;
  for (const char* name : {"A", "B", "C"}) {
    std::string n = name;
    ASSERT_GE(IndexOf(n + ".Create"), 0) << n;
    // Create and Enable run as a pair per component, not as one pass of creations followed by one
    // of enables.
    EXPECT_EQ(IndexOf(n + ".Enable"), IndexOf(n + ".Create") + 1) << n;
    lastSetup = std::max(lastSetup, IndexOf(n + ".Enable"));
  }
  Step(2);
  for (const char* name : {"A", "B", "C"}) {
    std::string n = name;
    EXPECT_GT(IndexOf(n + ".BeforeFirstFrame"), lastSetup) << n;
    EXPECT_EQ(CountOf(n + ".BeforeFirstFrame"), 1) << n;
    EXPECT_LT(IndexOf(n + ".BeforeFirstFrame"), IndexOf(n + ".Frame")) << n;
    EXPECT_EQ(CountOf(n + ".Frame"), 2) << n;
  }
  EXPECT_TRUE(EntriesOf("D.").empty()) << "a component on an inactive object is not created";
  EXPECT_EQ(reader.seen, &holder);
}

// Creation is put off, not skipped: the child gets Create and Enable inside the call that
// activates its parent, and its before-first-frame step in the next frame.
TEST_F(Lifecycle, InactiveObjectGetsNoStepsUntilActivated) {
  SceneObject& parent = scene.CreateObject("Parent");
  parent.SetActive(false);
  Recorder& child = Spawn("Child", &parent);
  Step(2);
  // The frame markers alone: the child has not even been created, though two frames have passed.
  EXPECT_EQ(Journal(), Strings({"#1", "#2"}));
  EXPECT_FALSE(child.IsActiveAndEnabled());

  parent.SetActive(true);
  EXPECT_EQ(EntriesOf("Child."), Strings({"Child.Create", "Child.Enable"}));
  Step();
  EXPECT_EQ(EntriesOf("Child."), Strings({"Child.Create", "Child.Enable", "Child.BeforeFirstFrame", "Child.Frame"}));
}

TEST_F(Lifecycle, SetActiveOfParentDisablesAndEnablesTheActiveSubtree) {
  Recorder& top = Spawn("Top");
  Recorder& mid = Spawn("Mid", &top.Owner());
  SceneObject& sleeper = scene.CreateObject("Sleeper", &mid.Owner());
  sleeper.SetActive(false);  // inactive itself: stays out of both changes
  // Never created, since its parent is inactive from the start, so no entry of it may turn up at
  // any point of the test.
  Spawn("Leaf", &sleeper);
  Step();
  Journal().clear();

  top.Owner().SetActive(false);
  EXPECT_EQ(Journal(), Strings({"Top.Disable", "Mid.Disable"}));
  EXPECT_FALSE(mid.Owner().ActiveInHierarchy());
  // The object's own flag is untouched by its parent's change, which is why reactivating the top
  // brings Mid back without a call on it.
  EXPECT_TRUE(mid.Owner().ActiveSelf());
  Step();
  EXPECT_EQ(CountOf("Mid.Frame"), 0);

  Journal().clear();
  top.Owner().SetActive(true);
  top.Owner().SetActive(true);  // no change, no steps
  EXPECT_EQ(Journal(), Strings({"Top.Enable", "Mid.Enable"}));
  Step();
  EXPECT_EQ(CountOf("Mid.Frame"), 1);
  EXPECT_EQ(CountOf("Mid.BeforeFirstFrame"), 0) << "before-first-frame ran already";
  EXPECT_TRUE(EntriesOf("Leaf.").empty());
}

TEST_F(Lifecycle, SetEnabledRunsStepsOnlyOnChangeAndOnlyOnActiveObjects) {
  Recorder& r = Spawn("R");
  Step();
  Journal().clear();

  r.SetEnabled(false);
  r.SetEnabled(false);
  Step();
  r.SetEnabled(true);
  Step();
  // The second SetEnabled(false) leaves no entry, and frame 2 passes without a step of R. Being
  // enabled again does not bring back the before-first-frame step.
  EXPECT_EQ(Journal(), Strings({"R.Disable", "#2", "R.Enable", "#3", "R.Frame"}));

  Journal().clear();
  r.Owner().SetActive(false);
  // The Disable entry comes from SetActive above. From here the calls change the component's own
  // flag, which is kept while the object is inactive, so Enabled() and IsActiveAndEnabled()
  // differ.
  r.SetEnabled(false);  // already not running: no step
  r.SetEnabled(true);
  EXPECT_TRUE(r.Enabled());
  EXPECT_FALSE(r.IsActiveAndEnabled());
  EXPECT_EQ(Journal(), Strings({"R.Disable"}));
}

TEST_F(Lifecycle, BeforeFirstFrameWaitsForEnableAndRunsOnce) {
  // The batch holds creation back long enough to switch R off first. Without it Create and Enable
  // would both have run inside Spawn.
  scene.BeginBatch();
  Recorder& r = Spawn("R");
  r.SetEnabled(false);
  scene.EndBatch();
  Step(2);
  EXPECT_EQ(EntriesOf("R."), Strings({"R.Create"})) << "created even while disabled";

  r.SetEnabled(true);
  Step();
  // Off and on again between two frames gives a second Enable entry, but no second
  // before-first-frame step.
  r.SetEnabled(false);
  r.SetEnabled(true);
  Step();
  EXPECT_EQ(EntriesOf("R."),
            Strings({"R.Create", "R.Enable", "R.BeforeFirstFrame", "R.Frame", "R.Disable", "R.Enable", "R.Frame"}));
}

// The before-first-frame steps run on their own (a scenario's `start`): no time passes, no
// per-frame step runs, and the frame that follows runs what is left as a first frame would.
TEST_F(Lifecycle, BeforeFirstFrameStepsRunAheadOfTheFirstFrameAndNotAgain) {
  Recorder& a = Spawn("A");
  Recorder& off = Spawn("Off");
  off.SetEnabled(false);
  Recorder& doomed = Spawn("Doomed");
  // Changes the list while the pass is running over it: Late is added and must wait for the next
  // pass, and Doomed is destroyed before its turn comes.
  a.onBeforeFirstFrame = [&](Recorder&) {
    Spawn("Late");
    scene.Destroy(doomed.Owner());
  };
  Journal().clear();

  EXPECT_EQ(scene.RunBeforeFirstFrameSteps(), 1u) << "A only: Off is disabled, Doomed went first";
  EXPECT_EQ(Journal(), Strings({"A.BeforeFirstFrame", "Late.Create", "Late.Enable"}));
  EXPECT_EQ(scene.GetTime().frameCount, 0);
  EXPECT_EQ(scene.GetTime().time, 0.0);

  Step();
  // Doomed never reached its before-first-frame step, yet it gets Disable and Destroy, because it
  // had been created and enabled.
  EXPECT_EQ(Journal(), Strings({"A.BeforeFirstFrame", "Late.Create", "Late.Enable", "#1", "Late.BeforeFirstFrame",
                                "A.Frame", "Late.Frame", "Doomed.Disable", "Doomed.Destroy"}))
      << "A's step does not run again; what it added starts in the frame, what it destroyed goes at its end";
  EXPECT_EQ(scene.RunBeforeFirstFrameSteps(), 0u);

  // Off missed both earlier passes, and being enabled makes its step due now, with no frame in
  // between.
  off.SetEnabled(true);
  EXPECT_EQ(scene.RunBeforeFirstFrameSteps(), 1u);
  EXPECT_EQ(EntriesOf("Off."), Strings({"Off.Enable", "Off.BeforeFirstFrame"}));
}

TEST_F(Lifecycle, ComponentAddedDuringFrameIsCreatedAtOnceAndRunsFromNextFrame) {
  Recorder& a = Spawn("A");
  a.onFrame = [this](Recorder& self) {
    // Without this check A would add another New in frame 2, and the index comparisons below would
    // no longer speak of a single component.
    if (self.GetTime().frameCount == 1) Spawn("New");
  };
  Step(2);
  EXPECT_EQ(IndexOf("New.Create"), IndexOf("A.Frame") + 1) << "created inside A's step";
  EXPECT_EQ(IndexOf("New.Enable"), IndexOf("New.Create") + 1);
  EXPECT_GT(IndexOf("New.BeforeFirstFrame"), IndexOf("#2"));
  // First and last entry are the same one, so New did not step in frame 1, where it was made, as
  // well as in frame 2.
  EXPECT_EQ(IndexOf("New.Frame"), LastIndexOf("New.Frame")) << "one per-frame step, in frame 2";
  EXPECT_GT(IndexOf("New.Frame"), IndexOf("New.BeforeFirstFrame"));
}

// Whatever order the scene runs them in: a component destroyed before its turn is
// not run, one destroyed after its turn ran once, the new one waits.
TEST_F(Lifecycle, DestroyingAndAddingDuringFrameSkipsNothingAndRunsNothingTwice) {
  std::vector<Recorder*> all;
  for (int i = 0; i < 10; ++i) all.push_back(&Spawn("O" + std::to_string(i)));
  Step();
  Journal().clear();

  // Taken before the destruction, to show that it empties inside the call while the object itself
  // is removed at the end of the frame.
  Handle<SceneObject> victim(&all[7]->Owner());
  all[4]->onFrame = [&](Recorder& self) {
    if (self.GetTime().frameCount != 2) return;
    Note("O4.Destroys");
    // One victim was created before O4 and one after it, so either running order leaves one that
    // has had its turn and one that has not; O4 also destroys itself in the middle of its own
    // step.
    scene.Destroy(all[1]->Owner());
    scene.Destroy(all[7]->Owner());
    scene.Destroy(self.Owner());
    EXPECT_FALSE(victim) << "handles read empty at once";
    EXPECT_EQ(scene.Find("O7"), nullptr);
    for (int i = 0; i < 300; ++i) Spawn("Filler");  // enough to make the scene's lists grow
    Spawn("N");
  };
  Step();

  const int destroyedAt = IndexOf("O4.Destroys");
  ASSERT_GE(destroyedAt, 0);
  for (int i = 0; i < 10; ++i) {
    std::string n = "O" + std::to_string(i);
    int frames = CountOf(n + ".Frame");
    if (i == 1 || i == 7) {
      EXPECT_LE(frames, 1) << n;
      // Holds for a victim that never ran too, since a missing entry has a negative index.
      EXPECT_LT(IndexOf(n + ".Frame"), destroyedAt) << n << " ran after it was destroyed";
    } else {
      EXPECT_EQ(frames, 1) << n;
    }
  }
  EXPECT_EQ(CountOf("N.Frame"), 0);
  EXPECT_EQ(CountOf("Filler.Frame"), 0);
  EXPECT_EQ(CountOf("N.Create"), 1);

  // The frame's end has removed the three by now, so the next frame must not mention them, while N
  // and the survivors run.
  Journal().clear();
  Step();
  for (const char* gone : {"O1.", "O4.", "O7."}) EXPECT_TRUE(EntriesOf(gone).empty()) << gone;
  EXPECT_EQ(CountOf("N.Frame"), 1);
  EXPECT_EQ(CountOf("O9.Frame"), 1);
}

TEST_F(Lifecycle, DestructionRunsDisableThenDestroyAtTheFrameEnd) {
  Recorder& root = Spawn("Root");
  Spawn("Child", &root.Owner());
  Recorder& other = Spawn("Other");
  Step();
  const std::size_t objects = scene.ObjectCount();
  Journal().clear();

  other.onFrame = [&](Recorder&) { scene.Destroy(root.Owner()); };
  Step();
  // Root may step before or after Other destroys it, so the later of the two entries marks the end
  // of the stepping.
  const int lastFrame = std::max(LastIndexOf("Root.Frame"), LastIndexOf("Other.Frame"));
  for (const char* name : {"Root", "Child"}) {
    std::string n = name;
    EXPECT_GT(IndexOf(n + ".Disable"), lastFrame) << n;
    EXPECT_EQ(IndexOf(n + ".Destroy"), IndexOf(n + ".Disable") + 1) << n;
  }
  // Root and Child: destroying the parent was enough to take both out.
  EXPECT_EQ(scene.ObjectCount(), objects - 2);
}

// Both recorders write under the name of their object, O, so their entries look alike. The single
// O.Frame is the second one's; Disable and Destroy belong to the first, which was destroyed before
// the frame and does not step in it.
TEST_F(Lifecycle, DestroyingOneComponentLeavesTheObjectAndItsOtherComponents) {
  SceneObject& o = scene.CreateObject("O");
  Recorder& first = o.AddComponent<Recorder>();
  o.AddComponent<Recorder>();
  Step();
  Journal().clear();

  Handle<Recorder> h(&first);
  scene.Destroy(first);
  EXPECT_FALSE(h);
  Step();
  EXPECT_EQ(Journal(), Strings({"#2", "O.Frame", "O.Disable", "O.Destroy"}));
  EXPECT_EQ(o.Components().size(), 1u);
  EXPECT_EQ(scene.Find("O"), &o);
}

// Disable and Destroy answer an earlier Enable and Create. R had neither, so it leaves without a
// trace in the journal.
TEST_F(Lifecycle, ObjectNeverCreatedGetsNoDisableOrDestroy) {
  SceneObject& off = scene.CreateObject("Off");
  off.SetActive(false);
  Spawn("R", &off);
  scene.Destroy(off);
  Step();
  EXPECT_TRUE(EntriesOf("R.").empty());
}

TEST_F(Lifecycle, DelayedDestroyWaitsForScaledTime) {
  Recorder& r = Spawn("R");
  Handle<SceneObject> h(&r.Owner());
  scene.Destroy(r.Owner(), 0.5f);
  scene.GetTime().timeScale = 0;
  Step(10);
  EXPECT_TRUE(h) << "no game time passed at scale 0";
  scene.GetTime().timeScale = 1;
  // One frame at normal scale falls short of the 0.5 delay and the next one reaches it, so
  // changing the fixture's frame length can break this pair of checks.
  Step();
  EXPECT_TRUE(h);
  Step();
  EXPECT_FALSE(h);
  EXPECT_EQ(CountOf("R.Destroy"), 1);
}

TEST_F(Lifecycle, InstanceSlotReadsEmptyOnceItsComponentIsDestroyed) {
  auto& first = scene.CreateObject("First").AddComponent<SlotHolder>();
  auto& second = scene.CreateObject("Second").AddComponent<SlotHolder>();
  EXPECT_EQ(SlotHolder::Instance.Get(), &second) << "the last one created takes the slot";
  scene.Destroy(second.Owner());
  // The slot does not fall back to the first holder, although that one is still alive.
  EXPECT_EQ(SlotHolder::Instance.Get(), nullptr);
  EXPECT_FALSE(SlotHolder::Instance);
  Step();
  EXPECT_EQ(SlotHolder::Instance.Get(), nullptr);
  (void)first;
}

TEST_F(Lifecycle, FindSeesActiveObjectsOnlyAndFindPathWalksTheTree) {
  SceneObject& menu = scene.CreateObject("Menu");
  SceneObject& panel = scene.CreateObject("Panel", &menu);
  SceneObject& button = scene.CreateObject("Button", &panel);
  // Made before the active twin, so a search that stopped at the first matching name would hit the
  // inactive one.
  SceneObject& hiddenTwin = scene.CreateObject("Twin");
  hiddenTwin.SetActive(false);
  SceneObject& twin = scene.CreateObject("Twin");
  SceneObject& prefab = scene.CreateTemplate("Prefab");
  SceneObject& prefabPart = scene.CreateTemplate("Part", &prefab);

  EXPECT_EQ(scene.Find("Button"), &button);
  EXPECT_EQ(scene.Find("Twin"), &twin) << "the inactive one of that name is passed over";
  EXPECT_EQ(scene.Find("Prefab"), nullptr) << "templates are not in the scene";
  panel.SetActive(false);
  EXPECT_EQ(scene.Find("Button"), nullptr) << "inactive through its parent";

  EXPECT_EQ(scene.FindPath("Menu/Panel/Button"), &button) << "FindPath sees inactive objects";
  EXPECT_EQ(scene.FindPath("Menu/Panel"), &panel);
  EXPECT_EQ(scene.FindPath("Menu/Button"), nullptr);
  EXPECT_EQ(scene.FindPath("Menu/Panel/Button/Nothing"), nullptr);
  // A template's path starts with $, which keeps templates apart from scene objects of the same
  // name; without it the lookup below finds nothing.
  EXPECT_EQ(scene.FindPath("$Prefab/Part"), &prefabPart);
  EXPECT_EQ(scene.FindPath("Prefab/Part"), nullptr);
  EXPECT_EQ(button.Path(), "Menu/Panel/Button");
  EXPECT_EQ(prefabPart.Path(), "$Prefab/Part");

  scene.Destroy(twin);
  EXPECT_EQ(scene.Find("Twin"), nullptr) << "destroyed objects are not found, even before the frame's end";
  scene.Destroy(menu);
  EXPECT_EQ(scene.FindPath("Menu/Panel"), nullptr);
}

// A destroy step that adds a child or a component to what is being destroyed (a sound
// played on the way out makes a child, for one): they go with it, after their own steps.
TEST_F(Lifecycle, WhatADestroyStepAddsToADyingObjectGoesWithIt) {
  Recorder& doomed = Spawn("Doomed");
  // Set on the first recorder alone. The one it adds has no such callback, so the additions end
  // after one round.
  doomed.onDestroy = [this](Recorder& self) {
    Spawn("Late", &self.Owner());
    self.Owner().AddComponent<Recorder>();
  };
  Step();
  const std::size_t before = scene.ObjectCount();
  Journal().clear();
  scene.Destroy(doomed.Owner());
  Step();
  EXPECT_EQ(EntriesOf("Late."), Strings({"Late.Create", "Late.Enable", "Late.Disable", "Late.Destroy"}));
  EXPECT_EQ(CountOf("Doomed.Destroy"), 2) << "the first recorder's, then the added one's";
  // Late came and went within the same frame, so the count drops by Doomed alone.
  EXPECT_EQ(scene.ObjectCount(), before - 1);
  EXPECT_EQ(scene.FindPath("Doomed/Late"), nullptr);
  Step();
  EXPECT_EQ(CountOf("Late.Frame"), 0);
}

// A holder kept across levels, as the loading screen and the settings are.
class KeptHolder : public Component {
 public:
  static const ComponentType& StaticType() {
    static const ComponentType type = ComponentType::Builder<KeptHolder>("KeptHolder").Build();
    return type;
  }
  const ComponentType& GetType() const override { return StaticType(); }
  static inline InstanceSlot<KeptHolder> Instance;
  // The test below needs two results from this claim: the first holder's root survives a level
  // change, and a second holder is destroyed without its root being marked as kept.
  void OnCreate() override { ClaimKeptInstance(Instance, this); }
};

// A second holder below a root of its level goes with its own object, and leaves that
// root a level object: it must not pile up, one more kept root each visit.
TEST_F(Lifecycle, ASecondKeptHolderBelowARootLeavesTheRootToTheLevel) {
  scene.CreateObject("Holder", &scene.CreateObject("FirstUi")).AddComponent<KeptHolder>();
  Step();
  scene.DestroyLevelObjects();
  // Nothing in the test marked FirstUi as kept; it survived because of the claim made by the
  // holder below it.
  ASSERT_NE(scene.FindPath("FirstUi/Holder"), nullptr);
  SceneObject& second = scene.CreateObject("SecondUi");
  scene.CreateObject("Holder", &second).AddComponent<KeptHolder>();
  Step();
  EXPECT_EQ(scene.FindPath("SecondUi/Holder"), nullptr) << "the newcomer went";
  EXPECT_FALSE(second.KeepAcrossLevels());
  scene.DestroyLevelObjects();
  EXPECT_EQ(scene.FindPath("SecondUi"), nullptr);
  EXPECT_NE(scene.FindPath("FirstUi/Holder"), nullptr);
  // FirstUi and its Holder.
  EXPECT_EQ(scene.ObjectCount(), 2u);
}

// A level load's worker builds the level in a scene of its own, with a batch open,
// and the running scene adopts it at a frame boundary.
TEST_F(Lifecycle, AdoptedObjectsRunInTheAdoptingSceneAsIfBuiltThere) {
  Recorder& kept = Spawn("Kept");
  kept.Owner().SetKeepAcrossLevels(true);
  Step();
  Journal().clear();

  seeker::Host scratchHost;
  Scene scratch(scratchHost, 7);
  // Opened before anything is made, so no creation step runs in the scratch scene; adoption
  // refuses a scene where one has.
  scratch.BeginBatch();
  SceneObject& root = scratch.CreateObject("Root");
  auto& reader = root.AddComponent<SlotReader>();  // made before the holder, reads it before its first frame
  Recorder& child = scratch.CreateObject("Child", &root).AddComponent<Recorder>();
  SceneObject& off = scratch.CreateObject("Off");
  off.SetActive(false);
  off.AddComponent<Recorder>();
  auto& holder = scratch.CreateObject("Holder").AddComponent<SlotHolder>();
  SceneObject& prefab = scratch.CreateTemplate("Prefab");
  prefab.AddComponent<Recorder>();
  // Both handles are taken before the adoption and must lead to the same addresses after it:
  // objects change scenes without being copied.
  const Handle<Component> toChild(&child);
  const Handle<SceneObject> toRoot(&root);

  scene.AdoptObjects(scratch);
  // Child holds the one recorder that is due: Off is inactive, Prefab is a template, and the
  // reader and the holder write nothing to the journal.
  EXPECT_EQ(Journal(), Strings({"Child.Create", "Child.Enable"})) << "creation steps run on adoption";
  EXPECT_EQ(scratch.ObjectCount(), 0u);
  EXPECT_TRUE(scratch.AllComponents().empty());
  // Kept, Root, Child, Off, Holder and Prefab: a template counts as an object although it never
  // runs.
  EXPECT_EQ(scene.ObjectCount(), 6u);
  EXPECT_EQ(&child.GetScene(), &scene);
  EXPECT_EQ(&child.GetHost(), &host);
  EXPECT_EQ(&child.GetTime(), &scene.GetTime()) << "the adopting scene's clock, not the worker's";
  // Templates are moved to the new scene's clock as well, since copies are made from them later.
  EXPECT_EQ(&prefab.GetComponent<Recorder>()->GetTime(), &scene.GetTime());
  EXPECT_EQ(toChild.Get(), &child);
  EXPECT_EQ(toRoot.Get(), &root);
  EXPECT_EQ(scene.FindPath("Root/Child"), &child.Owner());
  EXPECT_EQ(scene.FindPath("$Prefab"), &prefab);
  EXPECT_EQ(scene.AllComponents().front(), &kept) << "what the scene had comes first";

  Step(2);
  EXPECT_EQ(reader.seen, &holder);
  EXPECT_EQ(CountOf("Child.Frame"), 2);
  EXPECT_EQ(CountOf("Kept.Frame"), 2);
  EXPECT_TRUE(EntriesOf("Off.").empty());
  EXPECT_TRUE(EntriesOf("Prefab.").empty()) << "a template never runs";

  // Copies of an adopted template, switching on and destroying adopted objects work as usual.
  scene.Instantiate(prefab);
  // Activated here for the first time, so it gets the Create and Enable that adoption passed over.
  off.SetActive(true);
  scene.Destroy(root);
  Step();
  EXPECT_EQ(EntriesOf("Prefab."),
            Strings({"Prefab.Create", "Prefab.Enable", "Prefab.BeforeFirstFrame", "Prefab.Frame"}))
      << "the copy runs";
  EXPECT_EQ(EntriesOf("Off."), Strings({"Off.Create", "Off.Enable", "Off.BeforeFirstFrame", "Off.Frame"}));
  // Destruction closes the frame: Child's last step is also the last entry of the whole journal.
  EXPECT_EQ(LastIndexOf("Child.Destroy"), static_cast<int>(Journal().size()) - 1);
  EXPECT_FALSE(toChild);
  scene.DestroyLevelObjects();
  Step();
  // The adopted objects, the template and its copy all count as level objects and go; Kept is the
  // one marked to stay.
  EXPECT_EQ(scene.ObjectCount(), 1u) << "only the kept object stays";
  EXPECT_EQ(scene.AllComponents().size(), 1u);
}

// Still waiting when the adoption is tried, which is what its case below needs.
Routine WaitASecond() { co_await WaitSeconds{1}; }

TEST_F(Lifecycle, OnlyAnUntouchedBatchedSceneCanBeAdopted) {
  seeker::Host scratchHost;
  struct Case {
    const char* what;
    std::function<void(Scene&)> make;
  };
  // Each entry brings a scene into a state that adoption must refuse: creation steps already run,
  // something destroyed, or something timed by the scratch scene's clock.
  const Case cases[] = {
      {"no batch open", [](Scene& s) { s.CreateObject("A").AddComponent<Recorder>(); }},
      {"a component made before the batch",
       [](Scene& s) {
         // This recorder gets its creation steps before the batch opens, so an open batch alone is
         // not enough to be accepted.
         s.CreateObject("A").AddComponent<Recorder>();
         s.BeginBatch();
       }},
      {"an object destroyed in the batch",
       [](Scene& s) {
         s.BeginBatch();
         s.Destroy(s.CreateObject("A"));
       }},
      {"a component destroyed in the batch",
       [](Scene& s) {
         s.BeginBatch();
         s.Destroy(s.CreateObject("A").AddComponent<Recorder>());
       }},
      // What it started would run on the other scene's clock.
      {"a routine started in the batch",
       [](Scene& s) {
         s.BeginBatch();
         s.CreateObject("A").AddComponent<Recorder>().StartRoutine(WaitASecond());
       }},
      {"a delayed destruction asked for in the batch",
       [](Scene& s) {
         s.BeginBatch();
         SceneObject& a = s.CreateObject("A");
         a.AddComponent<Recorder>();
         // Nothing is destroyed yet, there is just a time set for it, so this is refused on other
         // grounds than the cases that destroy at once.
         s.Destroy(a, 1);
       }},
  };
  for (const Case& c : cases) {
    Journal().clear();
    Scene scratch(scratchHost);
    c.make(scratch);
    // Counted after the case has run, so the comparison below shows what the refused adoption did
    // and not what the case itself destroyed.
    const std::size_t before = scratch.ObjectCount();
    EXPECT_THROW(scene.AdoptObjects(scratch), SceneError) << c.what;
    EXPECT_EQ(scratch.ObjectCount(), before) << c.what;
    // A refusal must come before any object is moved: the running scene stays empty, and the next
    // case starts from the same state.
    EXPECT_EQ(scene.ObjectCount(), 0u) << c.what;
  }
  // A scene cannot adopt itself either.
  EXPECT_THROW(scene.AdoptObjects(scene), SceneError);
}

}  // namespace
}  // namespace seeker::testing
