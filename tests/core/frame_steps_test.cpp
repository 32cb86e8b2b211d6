// The scene's lists of components that take part in a frame: which components
// they hold, and how destroyed objects leave them.

#include <gtest/gtest.h>

#include <memory>

#include "tests/core/recorder.h"

namespace seeker::testing {
namespace {

class FrameSteps : public SceneTest {};

// A type with no per-frame step, and a class derived from it (without a type of
// its own) that adds one.
class Quiet : public Component {
 public:
  static const ComponentType& StaticType() {
    static const ComponentType type = ComponentType::Builder<Quiet>("Quiet").Build();
    return type;
  }
  const ComponentType& GetType() const override { return StaticType(); }
};

class LoudQuiet : public Quiet {
 public:
  void OnBeforeFirstFrame() override { Note("Loud.BeforeFirstFrame"); }
  void OnFrame() override { Note("Loud.Frame"); }
};

TEST_F(FrameSteps, StepsOfADerivedClassRunEvenWhenItsTypeHasNone) {
  SceneObject& o = scene.CreateObject("O");
  Component& quiet = o.AddComponent<Quiet>();
  Component& loud = o.AddComponent(std::make_unique<LoudQuiet>());
  EXPECT_FALSE(Quiet::StaticType().HasFrameStep(quiet));
  EXPECT_FALSE(Quiet::StaticType().HasFirstFrameStep(quiet));
  EXPECT_TRUE(Quiet::StaticType().HasFrameStep(loud));
  EXPECT_TRUE(Recorder::StaticType().HasFrameStep(Spawn("R")));

  Journal().clear();
  Step(2);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"#1", "Loud.BeforeFirstFrame", "R.BeforeFirstFrame", "Loud.Frame",
                                                 "R.Frame", "#2", "Loud.Frame", "R.Frame"}));
}

TEST_F(FrameSteps, ObjectsDestroyedOnTheirOwnAndWithAnAncestorInOneFrameGoOnce) {
  Recorder& parent = Spawn("Parent");
  Recorder& child = Spawn("Child", &parent.Owner());
  Recorder& grandchild = Spawn("Grandchild", &child.Owner());
  Recorder& loner = Spawn("Loner");
  Component& extra = loner.Owner().AddComponent<Quiet>();
  Spawn("Stays");
  Step();
  const std::size_t objects = scene.ObjectCount();

  // Children first, then their ancestor; a component, then its object.
  scene.Destroy(grandchild.Owner());
  scene.Destroy(child.Owner());
  scene.Destroy(parent.Owner());
  scene.Destroy(extra);
  scene.Destroy(loner.Owner());
  Journal().clear();
  Step();

  for (const char* name : {"Parent", "Child", "Grandchild", "Loner"})
    EXPECT_EQ(CountOf(std::string(name) + ".Destroy"), 1) << name;
  EXPECT_EQ(scene.ObjectCount(), objects - 4);
  ASSERT_EQ(scene.AllComponents().size(), 1u);
  EXPECT_EQ(scene.AllComponents()[0]->Owner().Name(), "Stays");
}

TEST_F(FrameSteps, ALevelChangeKeepsTheKeptObjectsRunningInCreationOrder) {
  Recorder& first = Spawn("KeptFirst");
  first.Owner().SetKeepAcrossLevels(true);
  for (int i = 0; i < 200; ++i) Spawn("Level" + std::to_string(i));
  Recorder& second = Spawn("KeptSecond");
  second.Owner().SetKeepAcrossLevels(true);
  Step();

  scene.DestroyLevelObjects();
  EXPECT_EQ(CountOf("Level0.Destroy"), 1);
  EXPECT_EQ(CountOf("Level199.Destroy"), 1);
  EXPECT_EQ(scene.ObjectCount(), 2u);
  Spawn("Next");
  Journal().clear();
  Step();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"#2", "Next.BeforeFirstFrame", "KeptFirst.Frame",
                                                 "KeptSecond.Frame", "Next.Frame"}));
}

// A type of its own whose step another type inherits, unchanged, under a type of its own.
class Echo : public Recorder {
 public:
  static const ComponentType& StaticType() {
    static const ComponentType type = ComponentType::Builder<Echo>("Echo").Build();
    return type;
  }
  const ComponentType& GetType() const override { return StaticType(); }
  void OnFrame() override {
    Log("Echo");
    if (onFrame) onFrame(*this);
  }
};

class EchoKin : public Echo {
 public:
  static const ComponentType& StaticType() {
    static const ComponentType type = ComponentType::Builder<EchoKin>("EchoKin").Build();
    return type;
  }
  const ComponentType& GetType() const override { return StaticType(); }
};

// The frame steps components of one class in runs: the order across classes, and
// what a step does to those after it in its own run, must stay as one loop over all.
TEST_F(FrameSteps, StepsRunInCreationOrderAcrossClassesAndSeeWhatEarlierStepsDid) {
  auto add = [this](const char* name, int kind) -> Component& {
    SceneObject& o = scene.CreateObject(name);
    switch (kind) {
      case 0: return o.AddComponent<Recorder>();
      case 1: return o.AddComponent<Echo>();
      case 2: return o.AddComponent<EchoKin>();
      default: return o.AddComponent(std::make_unique<LoudQuiet>());
    }
  };
  auto& r0 = static_cast<Recorder&>(add("R0", 0));
  Component& r1 = add("R1", 0);
  Component& r2 = add("R2", 0);
  add("E0", 1);
  add("L0", 3);
  add("K0", 2);
  auto& e1 = static_cast<Echo&>(add("E1", 1));
  Component& e2 = add("E2", 1);
  add("R3", 0);
  Step();
  Journal().clear();

  // In frame 2, R0 switches R1 off and destroys R2; E1 switches E2 off and R1 on again.
  r0.onFrame = [&](Recorder&) {
    if (scene.GetTime().frameCount != 2) return;
    r1.SetEnabled(false);
    scene.Destroy(r2.Owner());
  };
  e1.onFrame = [&](Recorder&) {
    if (scene.GetTime().frameCount != 2) return;
    e2.SetEnabled(false);
    r1.SetEnabled(true);
  };
  Step();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"#2", "R0.Frame", "R1.Disable", "E0.Echo", "Loud.Frame", "K0.Echo",
                                                 "E1.Echo", "E2.Disable", "R1.Enable", "R3.Frame", "R2.Disable",
                                                 "R2.Destroy"}));
}

}  // namespace
}  // namespace seeker::testing
