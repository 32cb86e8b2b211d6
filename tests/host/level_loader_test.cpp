/*
 * Loads small levels written as JSON text and checks the scene that results, or the exact problems
 * when a level is refused. Test components record their lifecycle steps in one shared list, so the
 * tests can compare the order in which things ran as well as the values set. A registry of those
 * components and a fake asset store stand in for the game's own, and a fixture passes both to the
 * loader along with a scene. Refusals arrive as a LevelError carrying a list of problems, which
 * the tests match by object path, component, field and message. The step list outlives each test,
 * so it has to be cleared before a test loads anything.
 */
#include "host/level_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/components/audio_source.h"
#include "core/components/ui.h"
#include "host/assets.h"

namespace seeker {
// A small enum for the "mode" field, which a level may set by name or by number.
enum class Mode { Walk, Run, Fly };
template <>
struct EnumNames<Mode> {
  // The numbers are written by hand and must match the enumerators: "Fly" in a level stores 2,
  // which has to equal Mode::Fly. The specialisation must stand before the field of this type is
  // registered.
  static constexpr EnumName names[] = {{"Walk", 0}, {"Run", 1}, {"Fly", 2}};
  static constexpr std::string_view typeName = "Mode";
};

// Lives in the namespace of LevelProblem so that gtest finds it by argument-dependent lookup and
// prints a readable line when a match fails.
void PrintTo(const LevelProblem& p, std::ostream* os) { *os << p.ToString(); }
}  // namespace seeker

namespace {

using namespace seeker;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// One list for the whole process, shared by the Probes of all scenes, so steps from different
// scenes would mix unless it is cleared between them.
std::vector<std::string>& Steps() {
  static std::vector<std::string> steps;
  return steps;
}

// Records its lifecycle steps as "step PATH", and what its peer's label reads at creation.
class Probe : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  // Reading the peer's label here shows whether the fields of other components were set before the
  // first creation step ran. Without a peer the step is just "create".
  void OnCreate() override { Record("create" + (peer ? " sees " + peer->label : std::string())); }
  void OnEnable() override { Record("enable"); }
  void OnBeforeFirstFrame() override { Record("first"); }
  void OnDestroy() override { Record("destroy"); }
  // Adds instead of assigning, so a binding that ran twice would show as a doubled score.
  void Score(int points) { score += points; }

  std::string label;
  Handle<Probe> peer;
  Handle<SceneObject> target;
  int score = 0;

 private:
  // The path is taken when the step runs, so a copy of template $Footstep records as "Footstep",
  // without the template mark.
  void Record(const std::string& step) { Steps().push_back(step + " " + Owner().Path()); }
};

const ComponentType& Probe::StaticType() {
  // Built once, on first use. The names given here are the ones levels use: fields by their
  // string, and "Score" as an operation a button binding can call. `score` is private, so only the
  // operation can change it in play.
  static const ComponentType type = ComponentType::Builder<Probe>("Probe")
                                        .Field("label", &Probe::label)
                                        .Field("peer", &Probe::peer)
                                        .Field("target", &Probe::target)
                                        .Private("score", &Probe::score)
                                        .Operation("Score", &Probe::Score)
                                        .Build();
  return type;
}

// A field of every kind, two required references and a check across fields.
class Everything : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  bool flag = false;
  // The defaults are neither zero nor empty here and in the next two fields, so a field the level
  // leaves out can be told from one that was reset.
  int count = 7;
  float speed = 1.5f;
  std::string text = "default";
  Vector2 size;
  Vector3 offset;
  Quaternion turn;
  Mode mode = Mode::Walk;
  Handle<SceneObject> object;
  Handle<Probe> probe;
  Handle<AudioClip> clip;
  std::vector<int> counts;
  std::vector<Handle<SceneObject>> objects;
  int minimum = 0;
  int maximum = 10;
  // Registered as private: a level that names it gets a problem, not a value.
  int secret = 0;
};

const ComponentType& Everything::StaticType() {
  // Required means the level must supply the field: leaving out "objects" is a problem, while an
  // explicit empty list is accepted, as the tests that pass [] rely on.
  static const ComponentType type =
      ComponentType::Builder<Everything>("Everything")
          .Field("flag", &Everything::flag)
          .Field("count", &Everything::count)
          .Field("speed", &Everything::speed)
          .Field("text", &Everything::text)
          .Field("size", &Everything::size)
          .Field("offset", &Everything::offset)
          .Field("turn", &Everything::turn)
          .Field("mode", &Everything::mode)
          .Field("object", &Everything::object)
          .Field("probe", &Everything::probe)
          .Field("clip", &Everything::clip)
          .Field("counts", &Everything::counts)
          .Field("objects", &Everything::objects)
          .Field("minimum", &Everything::minimum)
          .Field("maximum", &Everything::maximum)
          .Private("secret", &Everything::secret)
          .Required("probe", "objects")
          .Validate([](const Everything& e, std::vector<std::string>& problems) {
            // The text before the colon ends up as the problem's field: minimum 5 with maximum 1
            // is reported on "maximum". Equal values pass.
            if (e.maximum < e.minimum) problems.push_back("maximum: must not be below minimum");
          })
          .Build();
  return type;
}

// Copies what its fields name (as a spawner copies its pickup).
class Copier : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  Handle<SceneObject> prefab;
  std::vector<Handle<SceneObject>> prefabs;
  // Gives the tests a reference that looks the same as the others but must not count when loops
  // are searched for.
  Handle<SceneObject> other;  // not copied
};

const ComponentType& Copier::StaticType() {
  // Copies() marks the fields whose objects get instantiated. The search for endless copying
  // follows just these, through a single handle as well as a list, and leaves "other" alone.
  static const ComponentType type = ComponentType::Builder<Copier>("Copier")
                                        .Field("prefab", &Copier::prefab)
                                        .Field("prefabs", &Copier::prefabs)
                                        .Field("other", &Copier::other)
                                        .Copies("prefab", "prefabs")
                                        .Build();
  return type;
}

// Abstract, because Provide has no body. It can be registered, but a level that asks for one must
// be refused, since no instance can be made.
class Provider : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }
  virtual void Provide() = 0;
};

const ComponentType& Provider::StaticType() {
  static const ComponentType type = ComponentType::Builder<Provider>("Provider").Build();
  return type;
}

const ComponentRegistry& TestRegistry() {
  // The registry is filled inside the initialiser, so it is complete before the first caller sees
  // it and constant afterwards.
  static const ComponentRegistry registry = [] {
    ComponentRegistry r;
    r.Add(Probe::StaticType());
    r.Add(Everything::StaticType());
    r.Add(Copier::StaticType());
    r.Add(Provider::StaticType());
    r.Add(Button::StaticType());
    return r;
  }();
  return registry;
}

// The assets are members, so the pointers handed out stay valid as long as the fixture does, and a
// test can compare a handle with the address of pickup_.
class FakeAssets : public IAssets {
 public:
  std::vector<Asset*> LoadAll(std::string_view) override { return {&pickup_, &cat_}; }
  // Matches the full "Folder/Name" path, not the asset's own name. Pictures/cat exists but is a
  // FileAsset, which serves the case of a known asset of the wrong type.
  Asset* Find(std::string_view path) override {
    if (path == "Sounds/pickup") return &pickup_;
    if (path == "Pictures/cat") return &cat_;
    return nullptr;
  }
  AudioClip pickup_{"pickup", 0.5f};
  FileAsset cat_{"cat"};
};

class LevelLoader : public ::testing::Test {
 protected:
  // Steps() is static and keeps what the previous test in this process recorded.
  void SetUp() override { Steps().clear(); }

  LevelInfo Load(std::string_view text) { return LoadLevelText(scene_, TestRegistry(), &assets_, text, kFile); }
  // For levels that must be refused. If the level loads after all, the test is marked failed and
  // an empty list comes back, so callers that index into the list must assert its size first.
  std::vector<LevelProblem> ProblemsOf(std::string_view text) {
    try {
      Load(text);
    } catch (const LevelError& e) {
      return e.Problems();
    }
    ADD_FAILURE() << "the level loaded";
    return {};
  }
  // Gives null both when the path finds nothing and when the object has no such component, so one
  // assertion covers the two.
  template <class T>
  T* ComponentAt(std::string_view path) {
    SceneObject* o = scene_.FindPath(path);
    return o ? o->GetComponent<T>() : nullptr;
  }

  static constexpr std::string_view kFile = "levels/test.json";
  FakeAssets assets_;
  // Declared before the scene, which is constructed from it. Members are destroyed in reverse
  // order, so the scene goes before the host and the assets its handles point at.
  Host host_;
  Scene scene_{host_};
};

// Path, component and field must match exactly, with "" meaning that the problem has none. The
// message needs only to contain the given text, so wording around it may change.
auto ProblemIs(std::string path, std::string component, std::string field, std::string message) {
  return AllOf(Field(&LevelProblem::objectPath, path), Field(&LevelProblem::component, component),
               Field(&LevelProblem::field, field), Field(&LevelProblem::message, HasSubstr(message)));
}

TEST_F(LevelLoader, SetsFieldsOfEveryKindAndKeepsDefaultsOfTheRest) {
  // "probe" and the second binding name just an object, and the loader picks the fitting component
  // there. "object" refers to a child of another object, and "objects" includes Config itself,
  // which is still being described at that point.
  LevelInfo info = Load(R"json({
    "name": "spine",
    "objects": [
      { "name": "Player", "tag": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
        "components": [ { "type": "Probe" } ],
        "children": [ { "name": "Eyes", "rotation": [0, 0, 0, 2], "components": [ { "type": "Probe" } ] } ] },
      { "name": "Config", "components": [ { "type": "Everything", "fields": {
          "flag": true, "count": -3, "speed": 2, "text": "hi", "size": [1, 2], "offset": [4, 5, 6],
          "turn": [0, 1, 0, 0], "mode": "Fly", "object": "Player/Eyes", "probe": "Player",
          "clip": "Sounds/pickup", "counts": [1, 2, 3], "objects": ["Player/Eyes", "Config"] } } ] },
      { "name": "Play", "components": [ { "type": "Button", "fields": { "onClick": [
          { "target": "Player:Probe", "operation": "Score", "arguments": [5] },
          { "target": "Player/Eyes", "operation": "Score", "arguments": [2.0] } ] } } ] }
    ] })json");

  EXPECT_EQ(info.name, "spine");
  SceneObject* player = scene_.FindPath("Player");
  SceneObject* eyes = scene_.FindPath("Player/Eyes");
  ASSERT_TRUE(player && eyes);
  EXPECT_EQ(player->Tag(), "Player");
  // An object without a "tag" key reads as "Untagged", not as an empty string.
  EXPECT_EQ(eyes->Tag(), "Untagged");
  EXPECT_TRUE(player->GetTransform().LocalPosition() == (Vector3{1, 2, 3}));
  // Three numbers are Euler angles in degrees.
  EXPECT_TRUE(player->GetTransform().LocalRotation() == Quaternion::Euler(0, 90, 0));
  EXPECT_TRUE(player->GetTransform().LocalScale() == (Vector3{2, 2, 2}));
  // Four numbers are x, y, z, w. The level gives [0, 0, 0, 2], whose length is 2, and it must
  // still compare equal to the identity.
  EXPECT_TRUE(eyes->GetTransform().LocalRotation() == Quaternion::Identity());

  auto* e = ComponentAt<Everything>("Config");
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->flag);
  EXPECT_EQ(e->count, -3);
  EXPECT_FLOAT_EQ(e->speed, 2.0f);
  EXPECT_EQ(e->text, "hi");
  EXPECT_TRUE(e->size == (Vector2{1, 2}));
  EXPECT_TRUE(e->offset == (Vector3{4, 5, 6}));
  EXPECT_TRUE(e->turn == (Quaternion{0, 1, 0, 0}));
  EXPECT_EQ(e->mode, Mode::Fly);
  EXPECT_EQ(e->object.Get(), eyes);
  EXPECT_EQ(e->probe.Get(), player->GetComponent<Probe>());
  EXPECT_EQ(e->clip.Get(), &assets_.pickup_);
  EXPECT_THAT(e->counts, ElementsAre(1, 2, 3));
  ASSERT_EQ(e->objects.size(), 2u);
  EXPECT_EQ(e->objects[0].Get(), eyes);
  EXPECT_EQ(e->objects[1].Get(), scene_.FindPath("Config"));
  // Neither limit is in the level, so both keep the values from the class.
  EXPECT_EQ(e->minimum, 0);
  EXPECT_EQ(e->maximum, 10);

  auto* button = ComponentAt<Button>("Play");
  ASSERT_TRUE(button);
  // One click runs both bindings, each on its own Probe. The second argument is written 2.0 and
  // still fits the int parameter, because it is a whole number.
  ASSERT_TRUE(button->Click());
  EXPECT_EQ(player->GetComponent<Probe>()->score, 5);
  EXPECT_EQ(eyes->GetComponent<Probe>()->score, 2);
}

TEST_F(LevelLoader, RunsEveryCreationAndEnabledStepInFileOrderBeforeAnyBeforeFirstFrameStep) {
  LevelInfo info = Load(R"json({ "objects": [
    { "name": "A", "components": [ { "type": "Probe", "fields": { "peer": "C:Probe" } } ],
      "children": [ { "name": "B", "components": [ { "type": "Probe" }, { "type": "Probe", "enabled": false } ] } ] },
    { "name": "Hidden", "active": false, "components": [ { "type": "Probe" } ] },
    { "name": "C", "components": [ { "type": "Probe", "fields": { "label": "set by the level" } } ] }
  ] })json");

  // The level has no "name", so the file name without folder and extension is used:
  // "levels/test.json" gives "test". A's first step below then shows the label of C, which comes
  // last in the file. The disabled Probe on B is created but not enabled, and the one on the
  // inactive object records nothing at all.
  EXPECT_EQ(info.name, "test");
  // A's creation step already sees the field of a component later in the file.
  EXPECT_THAT(Steps(), ElementsAre("create sees set by the level A", "enable A", "create A/B", "enable A/B",
                                   "create A/B", "create C", "enable C"));
  Steps().clear();
  // The first frame adds one step for each enabled Probe, in file order. The disabled one on B and
  // the one on Hidden stay silent.
  scene_.Frame(0.02f);
  EXPECT_THAT(Steps(), ElementsAre("first A", "first A/B", "first C"));
}

TEST_F(LevelLoader, TemplatesNeverRunAndTheirCopiesPointInsideThemselves) {
  // A reference into a template starts with "$". Footstep's Probe points once inside its own
  // template and once out to the scene, so that a copy can show how each kind is treated.
  Load(R"json({
    "objects": [ { "name": "World", "components": [ { "type": "Probe", "fields": { "target": "$Footstep/Mesh" } } ] } ],
    "templates": [ { "name": "Footstep",
      "components": [ { "type": "Probe", "fields": { "peer": "$Footstep/Mesh:Probe", "target": "World" } } ],
      "children": [ { "name": "Mesh", "components": [ { "type": "Probe", "fields": { "label": "mesh" } } ] } ] } ]
  })json");
  // A frame is run before the check, so a template that took part in the frame would show up as an
  // extra step.
  scene_.Frame(0.02f);
  EXPECT_THAT(Steps(), ElementsAre("create World", "enable World", "first World"));
  SceneObject* original = scene_.FindPath("$Footstep");
  ASSERT_TRUE(original);
  EXPECT_EQ(ComponentAt<Probe>("World")->target.Get(), scene_.FindPath("$Footstep/Mesh"));

  // Drops the steps of loading, so the last check sees only those of the copy.
  Steps().clear();
  SceneObject& copy = *scene_.Instantiate(*original);
  auto* probe = copy.GetComponent<Probe>();
  ASSERT_TRUE(probe);
  ASSERT_EQ(copy.Children().size(), 1u);
  // A reference inside the template is moved to the matching part of the copy; left alone, it
  // would point at the template's Mesh, which never runs.
  EXPECT_EQ(probe->peer.Get(), copy.Children()[0]->GetComponent<Probe>());
  // The World is not part of the template, so this reference stays as it was.
  EXPECT_EQ(probe->target.Get(), scene_.FindPath("World"));
  // The label "mesh" is already visible in the first creation step, so the values of the copied
  // children were in place before any step ran.
  EXPECT_THAT(Steps(), ElementsAre("create sees mesh Footstep", "enable Footstep", "create Footstep/Mesh",
                                   "enable Footstep/Mesh"));
}

// Copies whose copies would copy them again, directly or through other templates.
TEST_F(LevelLoader, CopiesThatCopyThemselvesAgainAreRefusedNamingTheChain) {
  // The first two strings are spliced into the "templates" and "objects" arrays, so each holds
  // zero or more objects separated by commas.
  struct Case {
    const char* what;
    const char* templates;
    const char* objects;
    std::vector<std::string> problems;  // "PATH: FIELD: CHAIN", empty when the level loads
  };
  auto copier = [](const char* fields) {
    return std::string(R"("components": [ { "type": "Copier", "fields": )") + fields + " } ]";
  };
  // Kept in a named string because the table stores only a pointer to its characters, which must
  // stay alive through the loop below.
  const std::string intoItself = R"({ "name": "Loop", )" + copier(R"({ "prefab": "$Loop" })") + " }";
  // Each copier on a loop gets its own problem, with the chain starting at that copier: for $A and
  // $B there are two, one from each side. Start also copies $A but is not on the loop itself, so
  // it is not reported.
  const Case cases[] = {
      {"a template that copies itself", intoItself.c_str(), "", {"$Loop: prefab: $Loop:Copier.prefab copies $Loop"}},
      {"from a child, through a list",
       R"({ "name": "Nest", "children": [ { "name": "Egg", "components": [ { "type": "Copier", "fields": { "prefabs": ["$Other", "$Nest"] } } ] } ] },
          { "name": "Other" })",
       "", {"$Nest/Egg: prefabs: $Nest/Egg:Copier.prefabs copies $Nest"}},
      {"two templates copying each other",
       R"({ "name": "A", "components": [ { "type": "Copier", "fields": { "prefab": "$B" } } ] },
          { "name": "B", "children": [ { "name": "C", "components": [ { "type": "Copier", "fields": { "prefab": "$A" } } ] } ] })",
       R"({ "name": "Start", "components": [ { "type": "Copier", "fields": { "prefab": "$A" } } ] })",
       {"$A: prefab: $A:Copier.prefab copies $B, $B/C:Copier.prefab copies $A",
        "$B/C: prefab: $B/C:Copier.prefab copies $A, $A:Copier.prefab copies $B"}},
      {"a scene object that copies itself", "",
       R"({ "name": "Tree", "children": [ { "name": "Seed", "components": [ { "type": "Copier", "fields": { "prefab": "Tree" } } ] } ] })",
       {"Tree/Seed: prefab: Tree/Seed:Copier.prefab copies Tree"}},
      // Not loops: a copy of A holds a copier of B, whose copies hold none; a field that
      // only names its own template; a copier of a part of its template that does not hold it.
      {"a chain that ends",
       R"({ "name": "A", "components": [ { "type": "Copier", "fields": { "prefab": "$B", "other": "$A" } } ] },
          { "name": "B", "children": [ { "name": "Leaf" } ] })",
       R"({ "name": "Start", "components": [ { "type": "Copier", "fields": { "prefabs": ["$A", "$B", "Start/Part"] } } ],
            "children": [ { "name": "Part" } ] })",
       {}},
      {"a copier of its template's other part",
       R"({ "name": "T", "children": [ { "name": "Maker", "components": [ { "type": "Copier", "fields": { "prefab": "$T/Part" } } ] },
                                       { "name": "Part" } ] })",
       "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = std::string(R"({ "objects": [ )") + c.objects + R"( ], "templates": [ )" + c.templates + " ] }";
    std::vector<std::string> found;
    try {
      // A new scene for each case, so templates of the same name from an earlier case are not
      // present.
      Scene scene(host_);
      LoadLevelText(scene, TestRegistry(), &assets_, text, kFile);
    } catch (const LevelError& e) {
      for (const LevelProblem& p : e.Problems()) {
        EXPECT_EQ(p.component, "Copier");
        const std::string head = "its copies would copy themselves again without end: ";
        // rfind with position 0 can match only at the start, so a result of 0 means the message
        // begins with `head`.
        EXPECT_EQ(p.message.rfind(head, 0), 0u) << p.message;
        // The start is clamped to the message length, because substr throws when it lies past the
        // end; a message that is too short then fails the comparison, not the whole test.
        found.push_back(p.objectPath + ": " + p.field + ": " + p.message.substr(std::min(head.size(), p.message.size())));
      }
    }
    // For the levels that must load, both lists are empty.
    EXPECT_EQ(found, c.problems);
  }
}

TEST_F(LevelLoader, ReportsEveryProblemAtOnceAndLeavesNothingBehind) {
  // The faults come from different stages: unknown keys, names, types, field values, references,
  // required fields, the check across fields and bindings. They stand in one level to show that a
  // fault in one stage does not hide those of the others.
  auto problems = ProblemsOf(R"json({ "title": "oops",
    "objects": [
      { "name": "Ok", "components": [ { "type": "Probe" } ] },
      { "name": "a/b" },
      { "name": "Hud", "colour": "red", "components": [
          { "type": "Sprite" },
          { "type": "Provider" },
          { "type": "Everything", "fields": { "spede": 1, "secret": 3, "count": 1.5, "object": "Nowhere",
                                              "clip": "Sounds/missing" } } ] },
      { "name": "Strict", "components": [ { "type": "Everything", "fields": {
          "probe": "Ok", "objects": [], "minimum": 5, "maximum": 1 } } ] },
      { "name": "Holes", "components": [ { "type": "Everything", "fields": { "probe": "Ok", "objects": ["Ok", null] } } ] },
      { "name": "Play", "components": [ { "type": "Button", "fields": { "onClick": [
          { "target": "Ok:Probe", "operation": "Jump" },
          { "target": "Ok:Probe", "operation": "Score", "arguments": ["lots"] } ] } } ] }
    ],
    "templates": [ { "name": "T", "components": [ { "type": "Probe" } ], "children": [ { "name": "U" } ] } ]
  })json");

  // The order is left open, but the set must be complete, with no extras. An object with a bad
  // name has no usable path, so it is given by its position, objects[1]. Hud sets neither required
  // field and gets a problem for each, while Strict's empty list passes and only its limits are at
  // fault.
  EXPECT_THAT(problems,
              ::testing::UnorderedElementsAre(
                  ProblemIs("", "", "", "unknown key \"title\""), ProblemIs("objects[1]", "", "", "bad name"),
                  ProblemIs("Hud", "", "", "unknown key \"colour\""),
                  ProblemIs("Hud", "Sprite", "", "unknown component type"),
                  ProblemIs("Hud", "Provider", "", "abstract"),
                  ProblemIs("Hud", "Everything", "spede", "unknown field"),
                  ProblemIs("Hud", "Everything", "secret", "private"),
                  ProblemIs("Hud", "Everything", "count", "expected an integer, found the number 1.5"),
                  ProblemIs("Hud", "Everything", "object", "no object \"Nowhere\""),
                  ProblemIs("Hud", "Everything", "clip", "unknown asset \"Sounds/missing\""),
                  ProblemIs("Hud", "Everything", "probe", "required"),
                  ProblemIs("Hud", "Everything", "objects", "required"),
                  ProblemIs("Strict", "Everything", "maximum", "must not be below minimum"),
                  ProblemIs("Holes", "Everything", "objects", "entry 1 is null"),
                  ProblemIs("Play", "Button", "onClick", "binding 0: unknown operation \"Jump\" on Probe"),
                  ProblemIs("Play", "Button", "onClick", "binding 1: no overload of Ok:Probe.Score accepts these arguments: Probe.Score(int) argument 1: "
                            "expected an integer, found the string \"lots\"")));
  for (const auto& p : problems) EXPECT_EQ(p.file, kFile);
  for (const auto& p : problems) {
    // Checks the full text once, for the problem that has all its parts: file, object path,
    // component with field, and message.
    if (p.field == "count") {
      EXPECT_EQ(p.ToString(), "levels/test.json: Hud: Everything.count: expected an integer, found the number 1.5");
    }
  }

  EXPECT_THAT(scene_.Roots(), IsEmpty());
  EXPECT_THAT(scene_.TemplateRoots(), IsEmpty());
  // A frame gives any component left behind the chance to record a step, which the last check
  // would catch. The Probe on "Ok" is valid, yet it must not have run either: no creation step
  // runs in a level that is refused.
  scene_.Frame(0.02f);
  EXPECT_EQ(scene_.ObjectCount(), 0u);
  EXPECT_THAT(scene_.AllComponents(), IsEmpty());
  EXPECT_THAT(Steps(), IsEmpty());
}

TEST_F(LevelLoader, SyntaxErrorNamesLineAndColumn) {
  auto problems = ProblemsOf("{\n  \"objects\": [\n    { \"name\": \"A\", }\n  ]\n}\n");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].objectPath, "");
  // The comma promises another key, so the error is at the brace that comes instead: four spaces,
  // then { "name": "A", takes columns 5 to 18, and after a space the brace stands in column 20.
  EXPECT_THAT(problems[0].message, HasSubstr("line 3, column 20"));
  EXPECT_EQ(scene_.ObjectCount(), 0u);
}

TEST_F(LevelLoader, LoadsFromAFileAndReportsAMissingOne) {
  std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "loader_harbour.json";
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // loader opens it.
  std::ofstream(file) << R"({ "objects": [ { "name": "A", "components": [ { "type": "Probe" } ] } ] })";
  // No asset store is passed; the level names no asset, so none is needed.
  LevelInfo info = LoadLevelFile(scene_, TestRegistry(), nullptr, file);
  EXPECT_EQ(info.name, "loader_harbour");
  EXPECT_EQ(info.file, file);
  EXPECT_THAT(Steps(), ElementsAre("create A", "enable A"));
  // Removed so that the same path can serve as the missing file below.
  std::filesystem::remove(file);

  try {
    LoadLevelFile(scene_, TestRegistry(), nullptr, file);
    ADD_FAILURE() << "a missing file loaded";
  } catch (const LevelError& e) {
    // A file that cannot be opened is reported like any other problem, under the path that was
    // asked for.
    EXPECT_THAT(e.Problems(), ElementsAre(AllOf(Field(&LevelProblem::file, file.string()),
                                                Field(&LevelProblem::message, HasSubstr("cannot open")))));
  }
}

TEST_F(LevelLoader, DuplicateKeyIsAProblemNamingWhereItIs) {
  auto problems = ProblemsOf(R"json({ "objects": [ { "name": "A" },
    { "name": "B", "components": [ { "type": "Probe", "fields": { "label": "x", "label": "y" } } ] } ] })json");
  // Positions count from 0, so the second object is objects[1]. The place is written as a path
  // through the JSON, not as an object path, because the whole problem sits in the message.
  EXPECT_THAT(problems, ElementsAre(Field(&LevelProblem::message,
                                          "duplicate key \"label\" in objects[1].components[0].fields")));
}

TEST_F(LevelLoader, FieldValuesMustFitTheFieldsType) {
  // Exactly one of `stored` and `problem` is set in each row; the loop below decides by that which
  // outcome is the right one.
  struct Case {
    const char* field;
    const char* json;
    const char* stored;  // Describe() of the field after loading; null when refused
    const char* problem;
  };
  // 4.0 is whole and fits an int; 2147483647 is the largest int, and one more is refused. As a
  // double, 3.4028235e38 lies slightly past the largest float but rounds to it, so it is taken,
  // while 3.4028236e38 no longer does. A mode given by number must be one of the listed values: 2
  // is stored, 7 is not. A stored mode is described by its number, so "Run" reads back as 1.
  const Case cases[] = {
      {"count", "4.0", "4", nullptr},
      {"count", "2147483647", "2147483647", nullptr},
      {"count", "2147483648", nullptr, "out of range for an int"},
      {"count", "-2147483649", nullptr, "out of range for an int"},
      {"count", "\"4\"", nullptr, "expected an integer, found the string \"4\""},
      {"speed", "3", "3", nullptr},
      {"speed", "1e300", nullptr, "out of range for a float"},
      {"speed", "1e39", nullptr, "1e+39 is out of range for a float (largest 3.4028235e+38)"},
      {"speed", "-3.4028235e38", "-3.40282347e+38", nullptr},
      {"speed", "3.4028236e38", nullptr, "out of range for a float"},
      {"size", "[1, 1e39]", nullptr, "entry 1: 1e+39 is out of range for a float"},
      {"flag", "1", nullptr, "expected true or false, found the number 1"},
      {"text", "null", nullptr, "expected a string, found null"},
      {"size", "[1, 2, 3]", nullptr, "expected [x, y], found an array of 3"},
      {"turn", "[0, 0, 1]", nullptr, "expected [x, y, z, w]"},
      {"mode", "\"Run\"", "1", nullptr},
      {"mode", "2", "2", nullptr},
      {"mode", "\"Swim\"", nullptr, "expected a Mode (Walk = 0, Run = 1, Fly = 2)"},
      {"mode", "7", nullptr, "expected a Mode"},
      {"counts", "[1, \"two\", 3]", nullptr, "entry 1: expected an integer"},
      {"clip", "\"Pictures/cat\"", nullptr, "asset \"Pictures/cat\" is of type File, not AudioClip"},
      {"clip", "\"pickup\"", nullptr, "not written \"Folder/Name\""},
      {"clip", "null", "null", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.json);
    Scene scene(host_);
    // Fills both required fields, so the field under test is the only one that can cause a
    // problem. A row may not use "probe" or "objects", since that would repeat a key.
    std::string level = R"({ "objects": [ { "name": "P", "components": [ { "type": "Probe" } ] },
        { "name": "E", "components": [ { "type": "Everything", "fields": { "probe": "P", "objects": [], ")" +
                        std::string(c.field) + "\": " + c.json + " } } ] } ] }";
    try {
      LoadLevelText(scene, TestRegistry(), &assets_, level, kFile);
      if (!c.stored) {
        ADD_FAILURE() << "loaded";
        // Leaves before the comparison below, which needs a stored text, and this row has none.
        continue;
      }
      Component* e = scene.FindPath("E")->GetComponent<Everything>();
      // Reads the value through the type's field table by name, so one line serves fields of any
      // type.
      EXPECT_EQ(Describe(e->GetType().FindField(c.field)->get(*e)), c.stored);
    } catch (const LevelError& error) {
      EXPECT_TRUE(c.problem) << error.what();
      if (c.problem) {
        // Exactly one problem, on the tested field: a bad value must not also raise a second
        // complaint.
        EXPECT_THAT(error.Problems(), ElementsAre(ProblemIs("E", "Everything", c.field, c.problem)));
      }
    }
  }
}

TEST_F(LevelLoader, ComponentReferenceMustBeOfTheFieldsType) {
  struct Case {
    const char* reference;
    const char* resolvesTo;  // object path of the Probe found; null when refused
    const char* problem;
  };
  // A bare object path takes the first component of the field's type and skips others, so "Mixed"
  // finds the Probe behind the Button. With a name after the colon, three failures are kept apart:
  // a type that does not fit the field, a type the registry does not know, and nothing after the
  // colon.
  const Case cases[] = {
      {"Mixed", "Mixed", nullptr},  // the first Probe, past the Button
      {"Mixed:Probe", "Mixed", nullptr},
      {"Hud:Button", nullptr, "wrong component type: \"Hud:Button\" is a Button, not a Probe"},
      {"Hud", nullptr, "no Probe on \"Hud\""},
      {"Hud:Sprite", nullptr, "unknown component type \"Sprite\""},
      {"Mixed:", nullptr, "malformed reference"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    Scene scene(host_);
    std::string level = R"({ "objects": [ { "name": "Hud", "components": [ { "type": "Button" } ] },
        { "name": "Mixed", "components": [ { "type": "Button" }, { "type": "Probe" } ] },
        { "name": "E", "components": [ { "type": "Everything", "fields": { "objects": [], "probe": ")" +
                        std::string(c.reference) + "\" } } ] } ] }";
    try {
      LoadLevelText(scene, TestRegistry(), &assets_, level, kFile);
      if (!c.resolvesTo) {
        ADD_FAILURE() << "loaded";
        continue;
      }
      // Compares addresses, so a Probe on another object would not pass.
      EXPECT_EQ(scene.FindPath("E")->GetComponent<Everything>()->probe.Get(),
                scene.FindPath(c.resolvesTo)->GetComponent<Probe>());
    } catch (const LevelError& error) {
      EXPECT_TRUE(c.problem) << error.what();
      if (c.problem) {
        EXPECT_THAT(error.Problems(), ElementsAre(ProblemIs("E", "Everything", "probe", c.problem)));
      }
    }
  }
}

// Starts each test with a level already in the scene, including two children of the same name.
// That level must load, since nothing in it refers to the doubled path.
class LevelReferences : public LevelLoader {
 protected:
  void SetUp() override {
    // The base clears the steps; it has to run before the load, which may record new ones.
    LevelLoader::SetUp();
    Load(R"json({
      "objects": [ { "name": "Menu", "children": [ { "name": "Item" }, { "name": "Item" },
                                                   { "name": "Other", "components": [ { "type": "Probe" } ] } ] } ],
      "templates": [ { "name": "Footstep", "children": [ { "name": "Mesh" } ] } ] })json");
  }
};

TEST_F(LevelLoader, AmbiguousPathIsAProblemOnlyWhenALevelUsesIt) {
  // Both references go through the same Menu, but only the one to the doubled name fails. The
  // sibling "Other" is still found by its path.
  auto problems = ProblemsOf(R"json({ "objects": [
    { "name": "Menu", "children": [ { "name": "Item" }, { "name": "Item" }, { "name": "Other" } ] },
    { "name": "Config", "components": [ { "type": "Probe", "fields": { "target": "Menu/Item" } },
                                        { "type": "Probe", "fields": { "target": "Menu/Other" } } ] } ] })json");
  EXPECT_THAT(problems, ElementsAre(ProblemIs("Config", "Probe", "target",
                                              "ambiguous path \"Menu/Item\": 2 objects match")));
}

TEST_F(LevelReferences, ReferencesNameObjectsOfTheirOwnFileOnly) {
  // The scene still holds the first level's Menu, as it would hold objects kept across levels.
  Load(R"json({ "objects": [ { "name": "Menu", "children": [ { "name": "Item" } ] },
    { "name": "Config", "components": [ { "type": "Probe", "fields": { "target": "Menu/Item" } } ] } ] })json");
  // Loading adds to the scene, so the roots are now the first Menu, the second Menu and Config, in
  // that order.
  SceneObject* config = scene_.Roots().back();
  ASSERT_EQ(config->Name(), "Config");
  // The second root is the Menu of the new file. Were the whole scene searched, "Menu/Item" would
  // also match the two Items of the first level.
  EXPECT_EQ(config->GetComponent<Probe>()->target->Parent(), scene_.Roots()[1]);

  // The first level's Menu does have an "Other", so this would resolve if older objects were
  // searched; the new file's own Menu has none.
  auto problems = ProblemsOf(R"json({ "objects": [ { "name": "Menu" },
    { "name": "Config", "components": [ { "type": "Probe", "fields": { "target": "Menu/Other" } } ] } ] })json");
  EXPECT_THAT(problems, ElementsAre(ProblemIs("Config", "Probe", "target", "no object \"Other\" under \"Menu\"")));
}

TEST_F(LevelReferences, ResolveReferenceFollowsTheLevelsRules) {
  // `component` tells which kind of value to expect when the path resolves; `error` is set only in
  // rows that must fail.
  struct Case {
    const char* path;
    const char* objectPath;  // of the object, or of the component's owner; null when it does not resolve
    bool component;
    const char* error;
  };
  // Templates are found only with the "$": "Footstep" alone is looked for among the scene's roots
  // and is missing there. An empty part between two slashes makes the path malformed, which is
  // reported differently from a name that does not exist.
  const Case cases[] = {
      {"Menu", "Menu", false, nullptr},
      {"Menu/Other:Probe", "Menu/Other", true, nullptr},
      {"$Footstep/Mesh", "$Footstep/Mesh", false, nullptr},
      {"Footstep", nullptr, false, "no object \"Footstep\" at the root"},
      {"Menu/Item", nullptr, false, "ambiguous path"},
      {"Menu/Nope", nullptr, false, "no object \"Nope\" under \"Menu\""},
      {"Menu:Probe", nullptr, false, "no Probe on \"Menu\""},
      {"Menu//Other", nullptr, false, "malformed path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    // Works on the live scene, not on a file, and does not throw: failure is a null value with the
    // reason in `error`.
    Value v = ResolveReference(scene_, TestRegistry(), c.path, &error);
    if (!c.objectPath) {
      EXPECT_TRUE(v.IsNull());
      EXPECT_THAT(error, HasSubstr(c.error));
    } else if (c.component) {
      ASSERT_EQ(v.Kind(), ValueKind::Component);
      // The handle kind is asserted first, because As gives a pointer that is dereferenced here.
      EXPECT_EQ((*v.As<Component*>())->Owner().Path(), c.objectPath);
    } else {
      ASSERT_EQ(v.Kind(), ValueKind::Object);
      EXPECT_EQ((*v.As<SceneObject*>())->Path(), c.objectPath);
    }
  }
}

}  // namespace

// Each repeat after the first occurrence counts: "label" stands three times and gives two problems
// with the same text. The level's own "name" comes last because its second occurrence follows the
// objects, so the order is that of the repeats, not of the first keys.
TEST_F(LevelLoader, RepeatedKeysAreListedInFileOrderEachWithItsPlace) {
  auto problems = ProblemsOf(R"json({ "name": "a",
    "objects": [ { "name": "A", "tag": "x", "tag": "y",
                   "components": [ { "type": "Probe", "fields": { "label": "x", "label": "y", "label": "z" } } ] },
                 { "name": "B", "children": [ { "name": "C", "active": true, "active": false } ] } ],
    "name": "b" })json");
  EXPECT_THAT(problems, ElementsAre(Field(&LevelProblem::message, "duplicate key \"tag\" in objects[0]"),
                                    Field(&LevelProblem::message,
                                          "duplicate key \"label\" in objects[0].components[0].fields"),
                                    Field(&LevelProblem::message,
                                          "duplicate key \"label\" in objects[0].components[0].fields"),
                                    Field(&LevelProblem::message,
                                          "duplicate key \"active\" in objects[1].children[0]"),
                                    Field(&LevelProblem::message, "duplicate key \"name\" in the level")));
}
