/*
 * Checks what Instantiate makes from a template tree: the objects, the field values, the
 * references and the running of the copies. The fixture builds one small tree whose Wired
 * components point at each other, at the tree's own objects and at one object outside it, and the
 * tests compare the copy with that original. A reference into the original has to land on the
 * matching part of the copy, while one to the outside stays. Later tests let components copy from
 * their own creation or first-frame step, which covers copies nested in copies and the limits on
 * runaway growth. Expected numbers are mostly object counts taken before and after a call.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/kernel/assets.h"
#include "core/kernel/log.h"
#include "core/services/physics.h"
#include "tests/core/recorder.h"

namespace seeker::testing {
namespace {

using Strings = std::vector<std::string>;

// Configured fields of every kind a copy must carry, references included.
class Wired : public Component {
 public:
  // The list built here is also what the typed-copy test walks, so a new member is covered by that
  // test once it is registered here. The type is a function-local static, built on the first call
  // and shared afterwards.
  static const ComponentType& StaticType() {
    static const ComponentType type = ComponentType::Builder<Wired>("Wired")
                                          .Field("count", &Wired::count)
                                          .Field("speed", &Wired::speed)
                                          .Field("label", &Wired::label)
                                          .Field("offset", &Wired::offset)
                                          .Field("target", &Wired::target)
                                          .Field("peer", &Wired::peer)
                                          .Field("stops", &Wired::stops)
                                          .Field("layer", &Wired::layer)
                                          .Field("times", &Wired::times)
                                          .Property("level", &Wired::Level, &Wired::SetLevel)
                                          .Property("focus", &Wired::Focus, &Wired::SetFocus)
                                          .Field("onClick", &Wired::onClick)
                                          .Field("colors", &Wired::colors)
                                          .Build();
    return type;
  }
  const ComponentType& GetType() const override { return StaticType(); }

  int count = 0;
  float speed = 0;
  std::string label;
  Vector3 offset;
  Handle<SceneObject> target;
  Handle<Wired> peer;
  std::vector<Handle<SceneObject>> stops;
  Layer layer = Layer::Default;
  std::vector<float> times;
  // A field behind a setter: the copy goes through it.
  int Level() const { return level_; }
  // Counts its calls, so a test can tell a value that went through the setter from one written
  // straight into level_.
  void SetLevel(int level) {
    level_ = level;
    ++levelSets;
  }
  // Not registered, so a copy starts from 0 and its single setter call makes it 1. Had the
  // template's own 1 been carried over as well, the copy would show 2.
  int levelSets = 0;
  // A reference behind a setter.
  Handle<SceneObject> Focus() const { return focus_; }
  void SetFocus(Handle<SceneObject> focus) { focus_ = std::move(focus); }
  ClickBindings onClick;
  std::vector<Color> colors;

  // The copy's creation step already sees the copied values.
  void OnCreate() override { Note(Owner().Name() + ".Create count=" + std::to_string(count)); }

 private:
  int level_ = 0;
  Handle<SceneObject> focus_;
};

// The fixture keeps plain pointers into the scene, which owns the objects and components. Tests
// compare against these pointers to tell the originals from their copies, since both carry the
// same names.
class TemplateCopy : public SceneTest {
 protected:
  // $Bot { Wired }, $Bot/Body { Wired, Recorder }, $Bot/Body/Eye (inactive)
  void SetUp() override {
    SceneTest::SetUp();
    bot = &scene.CreateTemplate("Bot");
    bot->SetTag("Target");
    body = &scene.CreateTemplate("Body", bot);
    eye = &scene.CreateTemplate("Eye", body);
    // Switched off by hand, so that a copy has an inactive flag to carry over.
    eye->SetActive(false);
    body->GetTransform().SetLocalPosition({1, 2, 3});
    body->GetTransform().SetLocalScale({2, 2, 2});
    outside = &scene.CreateObject("Outside");

    rootWiring = &bot->AddComponent<Wired>();
    bodyWiring = &body->AddComponent<Wired>();
    body->AddComponent<Recorder>();
    rootWiring->count = 7;
    rootWiring->speed = 2.5f;
    rootWiring->label = "bot";
    rootWiring->offset = {0, 1, 0};
    rootWiring->target = Handle<SceneObject>(eye);
    // Together with bodyWiring's peer this forms a cycle. Whichever of the two components is made
    // first, one reference points at a counterpart that does not exist yet, so references can be
    // resolved only once both are there.
    rootWiring->peer = Handle<Wired>(bodyWiring);
    // One entry inside the tree, one outside it and one to the root itself. Tests check them by
    // index, so the order matters.
    rootWiring->stops = {Handle<SceneObject>(body), Handle<SceneObject>(outside), Handle<SceneObject>(bot)};
    rootWiring->layer = Layer::Obstacle;
    rootWiring->times = {5.0f, 4.0f, 3.0f};
    rootWiring->SetLevel(4);
    rootWiring->SetFocus(Handle<SceneObject>(body));
    rootWiring->colors = {Color{1, 0, 0, 1}, Color{0, 0, 1, 0.5f}};
    // Differs from the root's 7, so the creation notes show which component's values were seen.
    bodyWiring->count = 3;
    bodyWiring->target = Handle<SceneObject>(outside);
    bodyWiring->peer = Handle<Wired>(rootWiring);
  }

  SceneObject* bot = nullptr;
  SceneObject* body = nullptr;
  SceneObject* eye = nullptr;
  SceneObject* outside = nullptr;
  Wired* rootWiring = nullptr;
  Wired* bodyWiring = nullptr;
};

// Compares the copy with the values set in SetUp, and checks by pointer that the parts are new
// ones rather than the template's own.
TEST_F(TemplateCopy, DuplicatesTreeComponentsAndFieldValues) {
  SceneObject& copy = *scene.Instantiate(*bot);
  ASSERT_FALSE(copy.IsTemplate());
  EXPECT_EQ(copy.Name(), "Bot");
  EXPECT_EQ(copy.Tag(), "Target");
  SceneObject* copyBody = copy.FindChild("Body");
  ASSERT_NE(copyBody, nullptr);
  ASSERT_NE(copyBody, body);
  SceneObject* copyEye = copyBody->FindChild("Eye");
  ASSERT_NE(copyEye, nullptr);
  EXPECT_FALSE(copyEye->ActiveSelf());
  EXPECT_EQ(copyBody->GetTransform().LocalPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(copyBody->GetTransform().LocalScale(), Vector3(2, 2, 2));

  auto* w = copy.GetComponent<Wired>();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w, rootWiring);
  EXPECT_EQ(w->count, 7);
  EXPECT_EQ(w->speed, 2.5f);
  EXPECT_EQ(w->label, "bot");
  EXPECT_EQ(w->offset, Vector3(0, 1, 0));
  EXPECT_EQ(w->layer, Layer::Obstacle);
  EXPECT_EQ(w->times, (std::vector<float>{5.0f, 4.0f, 3.0f}));
  EXPECT_EQ(w->Level(), 4);
  EXPECT_EQ(w->levelSets, 1);
  EXPECT_NE(copyBody->GetComponent<Recorder>(), nullptr);

  // Position 0 means nothing was noted before it: adding the components to the template ran no
  // creation step, and the root's step came before the body's. The 7 shows that the fields were
  // filled in first.
  EXPECT_EQ(IndexOf("Bot.Create count=7"), 0);
  // Asks just that the note is there, not where, since the body also carries a Recorder that
  // writes to the same journal.
  EXPECT_GE(IndexOf("Body.Create count=3"), 0);
  EXPECT_EQ(rootWiring->count, 7) << "the template is left as it was";
}

// Follows references in both directions, from root to body and from body up to root, and through a
// list that mixes inner and outer targets.
TEST_F(TemplateCopy, ReferencesInsideTheOriginalPointInsideTheCopy) {
  SceneObject& copy = *scene.Instantiate(*bot);
  SceneObject* copyBody = copy.FindChild("Body");
  SceneObject* copyEye = copyBody->FindChild("Eye");
  auto* w = copy.GetComponent<Wired>();
  auto* bw = copyBody->GetComponent<Wired>();

  EXPECT_EQ(w->target.Get(), copyEye);
  EXPECT_EQ(w->peer.Get(), bw);
  EXPECT_EQ(bw->peer.Get(), w) << "a reference up to the copied root";
  ASSERT_EQ(w->stops.size(), 3u);
  EXPECT_EQ(w->stops[0].Get(), copyBody);
  EXPECT_EQ(w->stops[1].Get(), outside) << "references outside the original stay";
  EXPECT_EQ(w->stops[2].Get(), &copy);
  EXPECT_EQ(bw->target.Get(), outside);
}

// Each field is copied typed, and to what it would be read into a Value, remapped
// into the copy and set back: numbers, text, vectors, colours, enums, lists,
// references (inside the original or outside it, gone or never set), a reference
// and a number behind setters, and click bindings with their arguments.
TEST_F(TemplateCopy, EachFieldIsCopiedTypedAsThroughAValue) {
  SceneObject* gone = &scene.CreateObject("Gone");
  // Three states of a handle: set to an object that is then destroyed, never set, and set to a
  // live object inside the tree.
  bodyWiring->stops = {Handle<SceneObject>(gone), Handle<SceneObject>(), Handle<SceneObject>(eye)};
  scene.Destroy(*gone);
  // The arguments mix an object inside the tree, one outside it and a plain number, so a single
  // binding needs remapping in its target and its first argument but not in the rest. The second
  // binding targets a component outside the tree and must come through unchanged.
  rootWiring->onClick = {ClickBinding{Handle<Component>(bodyWiring), nullptr, {Value(body), Value(outside), Value(3)}},
                         ClickBinding{Handle<Component>(&outside->AddComponent<Wired>()), nullptr, {}}};
  SceneObject& copy = *scene.Instantiate(*bot);
  // Original to copy, object by object and component by component.
  std::vector<std::pair<const Object*, Object*>> pairs;
  // A std::function, because the lambda calls itself by name. A failed ASSERT inside leaves just
  // the current call, not the test, but it does keep the loop below it from indexing past a
  // shorter list in the copy.
  std::function<void(const SceneObject&, SceneObject&)> pair = [&](const SceneObject& a, SceneObject& b) {
    pairs.emplace_back(&a, &b);
    ASSERT_EQ(a.Components().size(), b.Components().size());
    for (std::size_t i = 0; i < a.Components().size(); ++i)
      pairs.emplace_back(a.Components()[i].get(), b.Components()[i].get());
    ASSERT_EQ(a.Children().size(), b.Children().size());
    for (std::size_t i = 0; i < a.Children().size(); ++i) pair(*a.Children()[i], *b.Children()[i]);
  };
  pair(*bot, copy);
  // Built after the whole tree has been walked, so a reference to a later sibling or child already
  // has its entry.
  const CopyMap map(pairs);
  for (const auto& [from, to] : pairs) {
    // The pairs hold scene objects and components of other types too; the cast lets through the
    // Wired ones, here those of the root and the body.
    const auto* original = dynamic_cast<const Wired*>(from);
    if (!original) continue;
    for (const FieldInfo& f : Wired::StaticType().Fields()) {
      SCOPED_TRACE(f.name);
      EXPECT_NE(f.copy, nullptr) << "copied through a Value";
      // Both sides are turned into text by Describe. The expected side is the original's value
      // remapped through the pairs, so inner references are compared by their counterpart and
      // outer ones by themselves. The cast of the copy holds because an original that is a Wired
      // was paired from the component lists.
      EXPECT_EQ(Describe(f.get(*static_cast<const Component*>(to))), Describe(RemapForCopy(f.get(*original), map)));
    }
  }
  auto* w = copy.GetComponent<Wired>();
  EXPECT_EQ(w->Focus().Get(), copy.FindChild("Body"));
  ASSERT_EQ(w->onClick.size(), 2u);
  EXPECT_EQ(w->onClick[0].target.Get(), copy.FindChild("Body")->GetComponent<Wired>());
  EXPECT_EQ(*w->onClick[0].arguments[0].As<SceneObject*>(), copy.FindChild("Body"));
  EXPECT_EQ(*w->onClick[0].arguments[1].As<SceneObject*>(), outside);
  EXPECT_EQ(w->onClick[1].target.Get(), outside->GetComponent<Wired>());
  auto* bw = copy.FindChild("Body")->GetComponent<Wired>();
  // A cleared reference keeps its slot: the list stays three long and the eye is still at index 2.
  ASSERT_EQ(bw->stops.size(), 3u);
  EXPECT_FALSE(bw->stops[0].WasSet()) << "a reference to an object that is gone is cleared";
  EXPECT_EQ(bw->stops[2].Get(), copy.FindChild("Body")->FindChild("Eye"));
}

// Steps the template alone first, then two copies, then one copy after the other is destroyed,
// reading the journal after each stage.
TEST_F(TemplateCopy, TemplatesNeverRunAndCopiesRunOnTheirOwn) {
  Step(2);
  EXPECT_TRUE(EntriesOf("Body.").empty()) << "a template's components never run";
  EXPECT_TRUE(EntriesOf("Bot.").empty());
  // Nobody switched the body off; being part of a template is enough to make it inactive in the
  // hierarchy.
  EXPECT_FALSE(body->ActiveInHierarchy());

  SceneObject& first = *scene.Instantiate(*bot);
  SceneObject& second = *scene.Instantiate(*bot, outside);
  EXPECT_EQ(second.Parent(), outside);
  Step();
  // One frame entry from each of the two copies for the single step; a running template would make
  // it three.
  EXPECT_EQ(CountOf("Body.Frame"), 2);

  // Emptied so that the comparison below sees just what happens from the destruction on.
  Journal().clear();
  scene.Destroy(first);
  Step();
  // The one Frame entry belongs to the surviving copy. The destroyed one gets no further frame,
  // and its Disable and Destroy are noted after that frame.
  EXPECT_EQ(EntriesOf("Body."), Strings({"Body.Frame", "Body.Disable", "Body.Destroy"}))
      << "the other copy keeps running, the template stays";
  // The $ prefix finds the template's root; the copy under Outside is reached by a plain path,
  // although both roots are named Bot.
  EXPECT_EQ(scene.FindPath("$Bot/Body"), body);
  EXPECT_EQ(scene.FindPath("Outside/Bot/Body"), second.FindChild("Body"));
}

// A copy put inside its own original (a level may name a template's own object as
// the parent of its copies) copies the tree as it was, once.
TEST_F(TemplateCopy, ACopyPutInsideItsOriginalCopiesTheTreeAsItWasOnce) {
  // Counts the object itself and everything below it, so a single object gives 1.
  std::function<std::size_t(const SceneObject&)> count = [&](const SceneObject& o) {
    std::size_t n = 1;
    for (const SceneObject* c : o.Children()) n += count(*c);
    return n;
  };
  // The second round starts from the tree the first one enlarged: 3 objects grow to 6 with the
  // parent bot, then all 6 are copied under body, which makes 12.
  for (SceneObject* parent : {bot, body}) {
    // Both numbers must be taken before the copy is made, because the copy lands inside the very
    // tree being counted.
    const std::size_t tree = count(*bot), before = scene.ObjectCount();
    SceneObject& copy = *scene.Instantiate(*bot, parent);
    EXPECT_EQ(scene.ObjectCount(), before + tree) << "the tree as it was, once";
    EXPECT_EQ(count(copy), tree);
    EXPECT_EQ(copy.Parent(), parent);
    ASSERT_NE(copy.FindChild("Body"), nullptr);
    EXPECT_NE(copy.FindChild("Body")->FindChild("Eye"), nullptr);
    EXPECT_TRUE(copy.IsTemplate()) << "inside a template, a template";
  }
  EXPECT_EQ(count(*bot), 3u + 3u + 6u) << "the first copy, then the second of the tree holding it";
}

// A copy's creation step that makes a copy of its own (a spawner in a template):
// the scene reuses its copy tables from copy to copy, and the two must not mix.
class Spawning : public Component {
 public:
  static const ComponentType& StaticType() {
    static const ComponentType type =
        ComponentType::Builder<Spawning>("Spawning").Field("prefab", &Spawning::prefab).Build();
    return type;
  }
  const ComponentType& GetType() const override { return StaticType(); }
  Handle<SceneObject> prefab;
  // Not registered, so a copy starts with null here. A value found right after Instantiate shows
  // that the copy's own creation step ran within that call.
  SceneObject* made = nullptr;
  void OnCreate() override {
    // Starts a second copy while the outer Instantiate is still under way, and hangs it under the
    // object being created.
    if (SceneObject* p = prefab.Get()) made = GetScene().Instantiate(*p, &Owner());
  }
};

TEST_F(TemplateCopy, ACopyMadeWhileCopyingGetsItsOwnReferences) {
  SceneObject& nest = scene.CreateTemplate("Nest");
  scene.CreateTemplate("Part", &nest).AddComponent<Spawning>().prefab = Handle<SceneObject>(bot);
  // Two rounds, so that the second one meets tables which an earlier nested copy has already used.
  for (int round = 0; round < 2; ++round) {
    SceneObject& copy = *scene.Instantiate(nest);
    auto* spawning = copy.FindChild("Part")->GetComponent<Spawning>();
    ASSERT_NE(spawning->made, nullptr);
    EXPECT_EQ(spawning->prefab.Get(), bot) << "a reference outside the original stays";
    SceneObject& inner = *spawning->made;
    EXPECT_EQ(inner.Parent(), copy.FindChild("Part"));
    auto* w = inner.GetComponent<Wired>();
    ASSERT_NE(w, nullptr);
    // The inner copy's references must lead to its own body and eye, neither to the template's nor
    // to anything of the outer copy.
    EXPECT_EQ(w->target.Get(), inner.FindChild("Body")->FindChild("Eye"));
    EXPECT_EQ(w->peer.Get(), inner.FindChild("Body")->GetComponent<Wired>());
    EXPECT_EQ(w->stops[1].Get(), outside);
  }
}

// Makes `copies` copies of `prefab` on its first frame, or when `atCreation` as it is
// created. Pointing at its own object, each copy does the same: growth without end.
class Multiplier : public Component {
 public:
  static const ComponentType& StaticType() {
    static const ComponentType type = ComponentType::Builder<Multiplier>("Multiplier")
                                          .Field("prefab", &Multiplier::prefab)
                                          .Field("copies", &Multiplier::copies)
                                          .Field("atCreation", &Multiplier::atCreation)
                                          .Copies("prefab")
                                          .Build();
    return type;
  }
  const ComponentType& GetType() const override { return StaticType(); }
  Handle<SceneObject> prefab;
  int copies = 3;
  bool atCreation = false;
  // This step and OnBeforeFirstFrame test atCreation in opposite senses, so an object multiplies
  // in one of the two and not in both.
  void OnCreate() override {
    if (atCreation) Multiply();
  }
  void OnBeforeFirstFrame() override {
    if (!atCreation) Multiply();
  }

 private:
  // Instantiate's result is not used: once a limit is reached nothing more is made, and the loop
  // runs on to its end without effect.
  void Multiply() {
    for (int i = 0; i < copies; ++i)
      if (SceneObject* p = prefab.Get()) GetScene().Instantiate(*p);
  }
};

// Three copies per copy per frame reach thousands by frame 8: past the cap each frame
// makes no more than the cap, the log says so once, and a frame under it resets that.
TEST_F(TemplateCopy, CopiesThatCopyThemselvesStopAtTheCapOfEachFrame) {
  Log::StartCapture();
  SceneObject& seed = scene.CreateTemplate("Seed");
  // The child makes each copy two objects, so the cap could fall in the middle of a copy.
  scene.CreateTemplate("Shell", &seed);
  seed.AddComponent<Multiplier>().prefab = Handle<SceneObject>(&seed);
  ASSERT_NE(scene.Instantiate(seed), nullptr);
  std::size_t made = 0;
  bool capped = false;
  for (int frame = 0; frame < 12; ++frame) {
    const std::size_t before = scene.ObjectCount();
    scene.Frame(0.25f);
    made = scene.ObjectCount() - before;
    EXPECT_LE(made, kMaxCopiedObjectsPerFrame) << "frame " << frame;
    // Counts as capped when not even one more pair would fit: made + 2 would be over the limit.
    capped = capped || made + 2 > kMaxCopiedObjectsPerFrame;
  }
  EXPECT_TRUE(capped) << "the copies never reached the cap";
  // Exact equality also relies on the cap being an even number; with an odd one, whole pairs would
  // end one object short of it.
  EXPECT_EQ(made, kMaxCopiedObjectsPerFrame) << "each object is two: only whole copies are made";
  std::vector<LogLine> lines = Log::TakeCaptured();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, LogLevel::Warning);
  EXPECT_NE(lines[0].text.find(std::to_string(kMaxCopiedObjectsPerFrame)), std::string::npos) << lines[0].text;

  // A frame without copies ends the cap's hold: the next frame that reaches it says so again.
  for (Component* c : scene.AllComponents())
    if (auto* m = dynamic_cast<Multiplier*>(c)) m->copies = 0;
  // The template's own setting is written separately from the loop over the scene's components,
  // and raised again below.
  seed.GetComponent<Multiplier>()->copies = 0;
  // Copies that still have their first frame ahead take it here and, with copies at 0, make
  // nothing.
  scene.Frame(0.25f);
  scene.Frame(0.25f);
  EXPECT_TRUE(Log::TakeCaptured().empty());
  // One copy asking for 3000 more pairs wants 6000 objects, which reaches the cap within a single
  // frame instead of growing toward it over several.
  seed.GetComponent<Multiplier>()->copies = 3000;
  ASSERT_NE(scene.Instantiate(seed), nullptr);
  scene.Frame(0.25f);
  EXPECT_EQ(Log::TakeCaptured().size(), 1u);
  Log::StopCapture();
}

// A copy whose creation step copies it again would recurse without end inside one
// call: the nesting stops at its limit, with one line, and the copies made stay.
TEST_F(TemplateCopy, CopiesMadeAtCreationStopAtTheNestingLimit) {
  Log::StartCapture();
  SceneObject& seed = scene.CreateTemplate("Seed");
  auto& multiplier = seed.AddComponent<Multiplier>();
  multiplier.prefab = Handle<SceneObject>(&seed);
  // One copy each makes a chain rather than a tree, and the seed has no children, so the number of
  // objects added equals the depth of nesting.
  multiplier.copies = 1;
  multiplier.atCreation = true;
  const std::size_t before = scene.ObjectCount();
  ASSERT_NE(scene.Instantiate(seed), nullptr);
  // The outermost call counts as the first level. It still returns its copy, although the
  // innermost request was turned down.
  EXPECT_EQ(scene.ObjectCount() - before, static_cast<std::size_t>(kMaxCopyNesting));
  std::vector<LogLine> lines = Log::TakeCaptured();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].text.find("nest " + std::to_string(kMaxCopyNesting)), std::string::npos) << lines[0].text;
  // The copies made can still run a frame; with atCreation set, their first-frame step adds
  // nothing.
  scene.Frame(0.25f);
  Log::StopCapture();
}

}  // namespace
}  // namespace seeker::testing
