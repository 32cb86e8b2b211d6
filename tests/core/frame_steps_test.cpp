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

}  // namespace
}  // namespace seeker::testing
