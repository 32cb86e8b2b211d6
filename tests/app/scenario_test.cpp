/*
 * Drives the scenario runner with short scripts and checks the exit code, the JSON lines on
 * standard output and the error text on standard error. The scripts act on a small level that the
 * fixture writes to a temporary folder, built from a few interface components and a Counter whose
 * fields, operations, log line and preference give the commands something to work on. Each run
 * goes through the fixture, which passes in the folder and the test registry and returns the
 * captured output for the test to take apart. Line numbers in the expectations count from 1 and
 * include comments and blank lines. The comparison of values is also tested directly, without a
 * script.
 */
#include "app/lib/scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/components/ui.h"
#include "core/kernel/log.h"
#include "core/services/device_state.h"
#include "core/services/preferences.h"

namespace seeker {
namespace {

// A component with public and private fields, overloaded operations, a result, a log line
// and a preference, as the game's controllers have.
class Counter : public Component {
 public:
  // The type is built on the first call and then shared, so the registry and GetType refer to the
  // same object.
  static const ComponentType& StaticType() {
    // Add is registered twice under one name. The casts are needed because &Counter::Add alone
    // does not say which overload is meant. A field registered with Private can be read by a
    // script, but set refuses it, although saved is public in C++.
    static const ComponentType type = ComponentType::Builder<Counter>("Counter")
                                          .Field("count", &Counter::count)
                                          .Field("rate", &Counter::rate)
                                          .Field("offset", &Counter::offset)
                                          .Field("label", &Counter::label)
                                          .Private("saved", &Counter::saved)
                                          .Operation("Add", static_cast<void (Counter::*)(int)>(&Counter::Add))
                                          .Operation("Add", static_cast<void (Counter::*)(std::string)>(&Counter::Add))
                                          .Operation("Total", &Counter::Total)
                                          .Operation("Save", &Counter::Save)
                                          .Operation("Warn", &Counter::Warn)
                                          .Build();
    return type;
  }
  const ComponentType& GetType() const override { return StaticType(); }

  // The default of -1 marks a store without a count, which a saved 0 could not be told from
  // otherwise. Save writes the same key, so a value saved before a reload appears here after it.
  void OnCreate() override { saved = GetHost().Find<IPreferences>()->GetInt("count", -1); }

  void Add(int n) {
    count += n;
    // Counters without a wired label, such as the two on Twins, get null here and only count.
    if (TextLabel* l = label.Get()) l->SetText(std::to_string(count));
  }
  // Adds the length of the word: "four" adds 4. The different effect lets a test see which
  // overload was picked.
  void Add(std::string word) { Add(static_cast<int>(word.size())); }
  int Total() { return count; }
  void Save() { GetHost().Find<IPreferences>()->SetInt("count", count); }
  void Warn() { Log::Warning("counter is at " + std::to_string(count)); }

  int count = 0;
  // 0.25 is exact in binary, so comparing it with the script's 0.25 does not lean on the
  // tolerance.
  float rate = 0.25f;
  Vector3 offset;
  Handle<TextLabel> label;
  // OnCreate replaces this 0, with -1 when nothing is stored, so a 0 read by a script would mean
  // that OnCreate had not run.
  int saved = 0;
};

// Static because the runner gets a pointer to it through the options, and it has to stay valid for
// the whole run.
const ComponentRegistry& TestRegistry() {
  static const ComponentRegistry registry = [] {
    ComponentRegistry r;
    r.Add(TextLabel::StaticType());
    r.Add(FillSprite::StaticType());
    r.Add(Button::StaticType());
    r.Add(Counter::StaticType());
    return r;
  }();
  return registry;
}

// Game's label refers to Hud/Score, which comes later in the file. A click on Plus calls Add with
// 5 on Game's Counter. Twins holds two Counters on purpose, so that a member named without its
// place is ambiguous there.
constexpr const char* kLevel = R"({
  "name": "tiny",
  "objects": [
    { "name": "Game", "components": [
        { "type": "Counter", "fields": { "label": "Hud/Score:TextLabel" } } ] },
    { "name": "Hud", "children": [
        { "name": "Score", "components": [ { "type": "TextLabel", "fields": { "text": "0" } } ] },
        { "name": "Bar", "components": [ { "type": "FillSprite" } ] },
        { "name": "Plus", "components": [ { "type": "Button", "fields": {
            "onClick": [ { "target": "Game:Counter", "operation": "Add", "arguments": [5] } ] } } ] },
        { "name": "Twins", "components": [ { "type": "Counter" }, { "type": "Counter" } ] }
    ] }
  ]
})";

struct Result {
  int code = 0;
  std::string out;
  std::string err;

  // Takes the lines that start with a brace and so leaves out the closing summary. The test for an
  // empty line has to come first, since front() on an empty string is undefined. A malformed line
  // makes parse throw, which fails the test.
  std::vector<nlohmann::json> JsonLines() const {
    std::vector<nlohmann::json> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
      if (!l.empty() && l.front() == '{') lines.push_back(nlohmann::json::parse(l));
    return lines;
  }
  // The summary is the last line printed. A newline at the end does not produce an extra empty
  // line, and a run without output gives an empty string.
  std::string Summary() const {
    std::string last;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) last = l;
    return last;
  }
};

class ScenarioRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Names of parameterised tests contain slashes, as in Lines/ScenarioBadLine, which would
    // otherwise become nested folders in the path.
    std::replace(name.begin(), name.end(), '/', '_');
    root_ = std::filesystem::temp_directory_path() / ("seeker_scenario_" + name);
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    // Written after the folder is emptied and created, so each test finds a fresh copy of the
    // level.
    WriteFile("tiny.json", kLevel);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // The temporary stream closes at the end of the statement, so the file is complete when a script
  // loads it. An existing file of that name is replaced.
  void WriteFile(const std::string& name, const std::string& text) {
    std::ofstream(root_ / name) << text;
  }

  // Level names in a script are looked up under root_, because it is passed as the data root. Each
  // call is a run of its own with new output streams.
  Result Run(const std::string& script) {
    ScenarioOptions options;
    options.dataRoot = root_;
    options.registry = &TestRegistry();
    std::ostringstream out, err;
    Result r;
    r.code = RunScenarioText(script, "test.scenario", options, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
  }

  std::filesystem::path root_;
};

TEST_F(ScenarioRun, PassingScriptPrintsOneJsonLinePerOutputAndExitsZero) {
  const Result r = Run(
      "# a comment\n"
      "level tiny.json\n"
      "\n"
      "get Game.count\n"
      "expect Hud/Score:TextLabel.text \"0\"\n"
      "expect Game:Counter.rate 0.25\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto lines = r.JsonLines();
  // Only get and the two expects print; loading a level that is in order prints no JSON line.
  ASSERT_EQ(lines.size(), 3u) << r.out;
  EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"line":4,"get":"Game:Counter.count","value":0})"));
  EXPECT_EQ(lines[1]["line"], 5);
  EXPECT_EQ(lines[1]["passed"], true);
  EXPECT_EQ(r.Summary(), "2 passed, 0 failed");
}

TEST_F(ScenarioRun, FailedExpectNamesFileLineExpectedAndFoundAndTheRunGoesOn) {
  const Result r = Run(
      "level tiny.json\n"
      "expect Game.count 99\n"
      "expect Game.count 0\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "test.scenario:2: failed: Game:Counter.count: expected 99, found 0\n");
  const auto lines = r.JsonLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["file"], "test.scenario");
  EXPECT_EQ(lines[0]["expected"], 99);
  EXPECT_EQ(lines[0]["found"], 0);
  EXPECT_EQ(r.Summary(), "1 passed, 1 failed");
}

TEST_F(ScenarioRun, UnknownCommandFailsWithItsLineBeforeAnythingRuns) {
  const Result r = Run(
      "level tiny.json\n"
      "expect Game.count 0\n"
      "jump Game\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("test.scenario:3: error: unknown command \"jump\""), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("\"passed\""), std::string::npos) << "nothing may run: " << r.out;
}

struct BadLine {
  const char* line;
  const char* message;  // a part of the error

  // GoogleTest finds this friend through the argument's type and shows the script line when a case
  // fails.
  friend void PrintTo(const BadLine& b, std::ostream* os) { *os << b.line; }
};

// ScenarioRun is already a ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ScenarioBadLine : public ScenarioRun, public ::testing::WithParamInterface<BadLine> {};

TEST_P(ScenarioBadLine, StopsTheRunWithFileLineAndReason) {
  const Result r = Run(std::string("level tiny.json\n") + GetParam().line + "\nexpect Game.count 0\n");
  EXPECT_EQ(r.code, 1);
  // rfind with position 0 can match only at the start, so this checks that the message begins with
  // the file and line.
  EXPECT_EQ(r.err.rfind("test.scenario:2: error: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  EXPECT_NE(r.Summary().find("0 passed, 0 failed"), std::string::npos) << "the run must stop: " << r.out;
}

// Some cases depend on the level: Twins has two Counters, so count is ambiguous there, and places
// count from 0, so Game#1 asks for a second Game that does not exist. 3000000000 is above
// 2147483647, the largest int, and 1e39 fits a double but not a float.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScenarioBadLine,
    ::testing::Values(BadLine{"get Nowhere.count", "Nowhere"},
                      BadLine{"get Game.speed", "no component of Game has a member \"speed\""},
                      BadLine{"get Hud/Twins.count", "several components of Hud/Twins have a member \"count\""},
                      BadLine{"get Game:Counter.speed", "has no member \"speed\""},
                      BadLine{"get Game", "expected OBJECT[:Component].member"},
                      BadLine{"set Game.count 1 2", "wrong number of arguments; usage: set"},
                      BadLine{"set Game.count one", "not a JSON value: one"},
                      BadLine{"set Game.count \"one\"", "expected an integer, found the string \"one\""},
                      BadLine{"set Game.count 3000000000", "3000000000 is out of range for an int"},
                      BadLine{"set Game.rate 1e39", "1e+39 is out of range for a float (largest 3.4028235e+38)"},
                      BadLine{"set-timescale 1e39", "out of range for a float"},
                      BadLine{"set Game.saved 3", "private"},
                      BadLine{"set Game.activeInHierarchy false", "read-only"},
                      BadLine{"call Game Jump", "no component of Game has an operation \"Jump\""},
                      BadLine{"call Game Add true", "no overload of Game:Counter.Add accepts"},
                      BadLine{"call Hud/Twins Add 1", "several components"},
                      BadLine{"click Game", "Game has no Button"},
                      BadLine{"frames -1", "out of range"},
                      BadLine{"set Hud/Score.text \"open", "unterminated string"},
                      BadLine{"level missing.json", "no level file"},
                      BadLine{"end", "end without a repeat before it"},
                      BadLine{"repeat 2", "repeat without its end"},
                      BadLine{"set Game.position [1, 2, 3]", "read-only; move objects with place"},
                      BadLine{"get Game#1.count", "no object Game#1: 1 at Game"},
                      BadLine{"expect-between Hud/Score.text 0 1", "is no number"},
                      BadLine{"expect-kept never same Game.count", "nothing is kept as never"}));

// A block runs its lines as often as it says, nested blocks each pass of the outer one,
// and a block of none not at all; copies are named by their place among their name.
TEST_F(ScenarioRun, RepeatedBlocksRunTheirLinesThatOftenAndKeptValuesCompareLaterOnes) {
  // Each pass of the outer block adds 2 × 1 + 10 = 12, so three passes give 36, and the block of 0
  // passes adds nothing. The kept value was 0, so count grew by 36.
  const Result r = Run(
      "level tiny.json\n"
      "keep before Game.count\n"
      "repeat 3\n"
      "  repeat 2\n"
      "    call Game Add 1\n"
      "  end\n"
      "  call Game Add 10\n"
      "end\n"
      "repeat 0\n"
      "  call Game Add 100\n"
      "end\n"
      "expect Game.count 36\n"
      "expect-kept before grew Game.count 36\n"
      "expect-kept before changed Game.count\n"
      "expect-between Game.count 35.5 36.5\n"
      "expect-between Game.count 0 35\n"
      "expect Hud/Twins#0:Counter.count 0\n"
      "expect Hud/Twins#0.position [0, 0, 0]\n");
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(r.Summary().find("6 passed, 1 failed"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("test.scenario:16: failed: Game:Counter.count between: expected [0.0,35.0], found 36"),
            std::string::npos)
      << r.err;
}

TEST_F(ScenarioRun, LevelErrorPrintsEveryProblem) {
  // Two fields of one component are wrong, a string for the int and a bool for the float, to show
  // that loading does not stop at the first problem.
  WriteFile("broken.json", R"({"objects": [
    {"name": "A", "components": [{"type": "Counter", "fields": {"count": "x", "rate": true}}]}]})");
  const Result r = Run("level broken.json\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("count"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("rate"), std::string::npos) << r.err;
  const auto lines = r.JsonLines();
  // Both problems are gathered in one JSON line rather than printed as a line each.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["problems"].size(), 2u);
}

TEST_F(ScenarioRun, CallPicksTheOverloadThatAcceptsTheArgumentsAndPrintsResults) {
  // 3 goes to the int overload and "four" to the string one, which adds its length: 3 + 4 = 7. The
  // label shows 7 too, because Add updates it.
  const Result r = Run(
      "level tiny.json\n"
      "call Game Add 3\n"
      "call Game:Counter Add \"four\"\n"
      "call Game Total\n"
      "expect Hud/Score.text \"7\"\n");
  EXPECT_EQ(r.code, 0) << r.err;
  const auto lines = r.JsonLines();
  // The two Add calls return nothing and print nothing, so the lines are those of Total and the
  // expect.
  ASSERT_EQ(lines.size(), 2u) << r.out;
  EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"line":4,"call":"Game:Counter.Total","result":7})"));
}

TEST_F(ScenarioRun, ClickRunsTheBindingsOfAnInteractableButtonOnly) {
  // The second click meets a button that is not interactable, the third one whose parent Hud is
  // inactive. Only the first click adds its 5.
  const Result r = Run(
      "level tiny.json\n"
      "click Hud/Plus\n"
      "set Hud/Plus.interactable false\n"
      "click Hud/Plus\n"
      "set Hud/Plus.interactable true\n"
      "set Hud.active false\n"
      "click Hud/Plus\n"
      "expect Game.count 5\n");
  // A refused click is reported in its JSON line but is not a failure, so the code stays 0.
  EXPECT_EQ(r.code, 0) << r.err;
  const auto lines = r.JsonLines();
  ASSERT_EQ(lines.size(), 4u) << r.out;
  EXPECT_EQ(lines[0]["pressed"], true);
  EXPECT_EQ(lines[1]["refused"], "not interactable");
  EXPECT_EQ(lines[2]["refused"], "inactive");
}

TEST_F(ScenarioRun, SetConvertsValuesToTheFieldsTypes) {
  // A list becomes a vector, and a path becomes a handle that reads back with its component type.
  // The fill amount of 2 reads back as 1, the top of its range. The backslashes are doubled for
  // C++; the script itself sees \" inside the quotes.
  const Result r = Run(
      "level tiny.json\n"
      "set Game.offset [1, 2.5, -3]\n"
      "expect Game.offset [1, 2.5, -3]\n"
      "set Game.label \"Hud/Score\"\n"
      "expect Game.label \"Hud/Score:TextLabel\"\n"
      "set Hud/Score.text \"say \\\"hi\\\" twice\"\n"
      "expect Hud/Score.text \"say \\\"hi\\\" twice\"\n"
      "set Hud/Bar.fillAmount 2\n"
      "expect Hud/Bar.fillAmount 1\n");
  EXPECT_EQ(r.code, 0) << r.err << r.out;
  EXPECT_EQ(r.Summary(), "4 passed, 0 failed");
}

TEST_F(ScenarioRun, ReloadKeepsPreferencesAndStartsTheLevelAnew) {
  // saved is -1 at first because the store is empty. After the reload the Counter is a new one, so
  // count is back at 0, while its OnCreate reads the stored 5.
  const Result r = Run(
      "level tiny.json\n"
      "expect Game.saved -1\n"
      "call Game Add 5\n"
      "call Game Save\n"
      "reload\n"
      "expect Game.count 0\n"
      "expect Game.saved 5\n"
      "prefs-expect count 5\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.Summary(), "4 passed, 0 failed");
}

TEST_F(ScenarioRun, PreferencesAreReadBackByKind) {
  // No level is loaded, so the prefs commands work without one. The kind counts in the comparison:
  // the stored integer 12 matches 12 but not the string "12".
  const Result r = Run(
      "prefs-set name \"Ada\"\n"
      "prefs-set score 12\n"
      "prefs-get name\n"
      "prefs-expect score 12\n"
      "prefs-expect score \"12\"\n"
      "prefs-expect other missing\n");
  EXPECT_EQ(r.code, 1);
  const auto lines = r.JsonLines();
  // The two prefs-set lines print nothing, so the four lines are the get and the three expects,
  // and index 2 is the failed one.
  ASSERT_EQ(lines.size(), 4u) << r.out;
  EXPECT_EQ(lines[0]["value"], "Ada");
  EXPECT_EQ(lines[2]["passed"], false);
  EXPECT_EQ(r.Summary(), "2 passed, 1 failed");
}

TEST_F(ScenarioRun, LogPrintsLinesSinceTheLastLogAndExpectLogLooksAtTheSameWindow) {
  const Result r = Run(
      "level tiny.json\n"
      "call Game Warn\n"
      "expect-no-log error \"counter\"\n"
      "expect-log warning \"counter is at 0\"\n"
      "expect-log warning \"counter is at 0\"\n"
      "call Game Add 2\n"
      "call Game Warn\n"
      "log\n"
      "log\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("test.scenario:5: failed: log warning \"counter is at 0\""), std::string::npos) << r.err;
  const auto lines = r.JsonLines();
  // Three expects and one log line. The first log prints only "counter is at 2", as the earlier
  // warning was already used up, and the second log finds nothing new.
  ASSERT_EQ(lines.size(), 4u) << r.out;
  EXPECT_EQ(lines[3], nlohmann::json::parse(R"({"line":8,"log":"warning","text":"counter is at 2"})"));
}

TEST_F(ScenarioRun, FramesAdvanceScaledTimeByTheGlobalTimeScale) {
  const Result r = Run(
      "level tiny.json\n"
      "frames 10 0.1\n"
      "get-time\n"
      "expect-timescale 1\n");
  EXPECT_EQ(r.code, 0) << r.err;
  const auto lines = r.JsonLines();
  ASSERT_GE(lines.size(), 1u);
  // Ten steps of 0.1 s give 1 s. The comparison allows a small difference because 0.1 has no exact
  // binary form.
  EXPECT_NEAR(lines[0]["time"].get<double>(), 1.0, 1e-5);
  EXPECT_EQ(lines[0]["frameCount"], 10);
}

// Frames of no time (a paused game's) still run: the frame count grows, the time stays.
TEST_F(ScenarioRun, FramesOfZeroSecondsRunWithoutTime) {
  const Result r = Run(
      "level tiny.json\n"
      "frames 2 0.1\n"
      "frames 3 0\n"
      "get-time\n");
  EXPECT_EQ(r.code, 0) << r.err;
  const auto lines = r.JsonLines();
  ASSERT_GE(lines.size(), 1u) << r.out;
  EXPECT_NEAR(lines[0]["time"].get<double>(), 0.2, 1e-5);
  // The 2 frames with time and the 3 without are all counted, while the time stays at 2 × 0.1 s.
  EXPECT_EQ(lines[0]["frameCount"], 5);
}

TEST_F(ScenarioRun, RegisteredCommandsRunWithTheirUsageChecked) {
  // Registered commands outlive the test, and a second registration of a name throws. The static
  // makes the registration happen once per process, even when the test is repeated.
  static const bool registered = [] {
    RegisterScenarioCommand("test-echo", "WORD [MORE...]", [](ScenarioContext& ctx, ScenarioArgs args) {
      // args[0] is read without a check because the usage asks for at least one WORD, and a call
      // without it is refused before the handler runs. The count of the rest is 4 - 1 = 3 in the
      // run below.
      ctx.Print({{"echo", Value(ctx.ParseText(args[0]))}, {"more", Value(static_cast<std::int64_t>(args.size() - 1))}});
    });
    return true;
  }();
  ASSERT_TRUE(registered);
  EXPECT_THROW(RegisterScenarioCommand("test-echo", "", nullptr), std::logic_error);

  const Result ok = Run("test-echo \"two words\" a b c\n");
  EXPECT_EQ(ok.code, 0) << ok.err;
  EXPECT_EQ(ok.JsonLines().at(0), nlohmann::json::parse(R"({"line":1,"echo":"two words","more":3})"));
  const Result bad = Run("test-echo\n");
  EXPECT_NE(bad.err.find("usage: test-echo WORD [MORE...]"), std::string::npos) << bad.err;
}

struct MatchCase {
  Value expected;
  Value found;
  bool matches;

  // Shows both values in words when a case fails.
  friend void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << Describe(c.expected) << " vs " << Describe(c.found);
  }
};

// These cases need neither a script nor a folder, so they do not build on ScenarioRun.
class ScenarioMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(ScenarioMatch, ComparesFloatsWithinTolerance) {
  EXPECT_EQ(ScenarioValuesMatch(GetParam().expected, GetParam().found), GetParam().matches);
}

// The tolerance grows with the size of the value: at 1000 a difference of 0.05 passes and 0.5 does
// not, while near 0 it takes 0.00001 but not 0.001. Kinds are kept apart, so true is not 1 and "3"
// is not 3. A list matches a vector only with the same number of elements, and an empty value
// matches a null object.
INSTANTIATE_TEST_SUITE_P(
    Values, ScenarioMatch,
    ::testing::Values(MatchCase{Value(0.1), Value(0.1f), true},
                      MatchCase{Value(1000), Value(1000.05f), true},
                      MatchCase{Value(1000), Value(1000.5f), false},
                      MatchCase{Value(0), Value(0.00001f), true},
                      MatchCase{Value(0), Value(0.001f), false},
                      MatchCase{Value(3), Value(3), true},
                      MatchCase{Value(3), Value(4), false},
                      MatchCase{Value(true), Value(1), false},
                      MatchCase{Value("3"), Value(3), false},
                      MatchCase{Value(ValueList{Value(1), Value(2), Value(3)}), Value(Vector3{1, 2, 3.00001f}), true},
                      MatchCase{Value(ValueList{Value(1), Value(2)}), Value(Vector3{1, 2, 3}), false},
                      MatchCase{Value(ValueList{Value(1), Value(2)}), Value(ValueList{Value(1), Value(2.5)}), false},
                      MatchCase{Value(), Value(static_cast<SceneObject*>(nullptr)), true}));

}  // namespace
}  // namespace seeker
