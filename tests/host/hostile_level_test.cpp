// Level files as a hostile or careless hand writes them: every one is refused with a
// problem that says where, and none brings the process down.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "core/components/ui.h"
#include "host/json_text.h"
#include "host/level_loader.h"
#include "host/regular_file.h"
#include "support/make_fifo.h"

namespace {

using namespace seeker;
using ::testing::HasSubstr;

// Reserves the full length up front, so a text repeated 100,000 times does not regrow the string
// on the way.
std::string Repeat(std::string_view s, std::size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

// `n` arrays around `inner`.
std::string Nested(std::size_t n, std::string_view inner = "1") { return Repeat("[", n) + std::string(inner) + Repeat("]", n); }

// Built on the first call and then shared by the tests here. Only TextLabel and Button are known,
// so a level using another component type would give a different problem from the one a case
// expects.
const ComponentRegistry& Registry() {
  static const ComponentRegistry registry = [] {
    ComponentRegistry r;
    r.Add(TextLabel::StaticType());
    r.Add(Button::StaticType());
    return r;
  }();
  return registry;
}

// The one problem a refused text gives.
std::string LoadProblem(std::string_view text) {
  // Each text gets its own host and scene, so the check that no roots remain speaks of this text
  // alone.
  Host host;
  Scene scene(host);
  try {
    LoadLevelText(scene, Registry(), nullptr, text, "hostile.json");
  } catch (const LevelError& e) {
    // Expected rather than asserted: the function returns a string, and the line that takes the
    // first problem copes with an empty list.
    EXPECT_EQ(e.Problems().size(), 1u) << e.what();
    EXPECT_TRUE(scene.Roots().empty());
    return e.Problems().empty() ? "" : e.Problems().front().ToString();
  }
  ADD_FAILURE() << "the level loaded";
  return "";
}

// The text is a std::string because several cases are assembled at run time; the other two members
// point at literals.
struct HostileLevel {
  const char* name;
  std::string text;
  const char* problem;  // a substring of the one problem reported
};
// Prints the name only, so a failing case does not put a hundred thousand brackets in the test
// output.
void PrintTo(const HostileLevel& c, std::ostream* os) { *os << c.name; }

// The parameter is taken by each TEST_P of this name; the suite below supplies the values.
class HostileLevelText : public ::testing::TestWithParam<HostileLevel> {};

TEST_P(HostileLevelText, IsRefusedWithWhereItWentWrong) {
  EXPECT_THAT(LoadProblem(GetParam().text), HasSubstr(GetParam().problem));
}

// `arguments` goes in as raw JSON, not as a quoted string, so its brackets count as nesting. The
// binding targets the button that holds it, which keeps the rest of the level valid.
std::string ButtonWithArguments(const std::string& arguments) {
  return R"({"objects": [{"name": "B", "components": [{"type": "Button", "fields": {"onClick": [)"
         R"({"target": "B:Button", "operation": "Click", "arguments": )" +
         arguments + "}]}}]}]}";
}

// Each step nests two JSON levels, an object and its children array. DeepChildren(101) is
// therefore 2 + 202 + 1 = 205 levels deep, under the 256 for values, and so reaches the limit of
// 100 for objects; DeepChildren(100'000) meets the value limit first.
std::string DeepChildren(std::size_t n) {
  return R"({"objects": [)" + Repeat(R"({"name": "o", "children": [)", n) + R"({"name": "leaf"})" +
         Repeat("]}", n) + "]}";
}

// Positions count from 1 and point at the first character of the number: in {"objects": [1e400]}
// the bracket is column 13 and the number starts at 14. The sign belongs to the number, so -2e999
// is reported at the minus.
INSTANTIATE_TEST_SUITE_P(
    Faults, HostileLevelText,
    ::testing::Values(
        HostileLevel{"NumberTooLargeForADouble", R"({"objects": [1e400]})",
                     "hostile.json: JSON error at line 1, column 14: the number 1e400 is too large"},
        HostileLevel{"IntegerTooLargeForADouble", "{\"objects\": [],\n \"name\": " + std::string(400, '9') + "}",
                     "at line 2, column 10: the number 9999"},
        HostileLevel{"NumberInAFieldTooLarge",
                     "{\"objects\": [{\"name\": \"L\",\n\"components\": [{\"type\": \"TextLabel\",\n"
                     "  \"fields\": {\"text\": -2e999}}]}]}",
                     "line 3, column 22: the number -2e999 is too large"},
        HostileLevel{"BindingArgumentsNestedDeep", ButtonWithArguments(Nested(100'000)),
                     "values are nested deeper than 256 levels"},
        HostileLevel{"FieldValueNestedDeep",
                     R"({"objects": [{"name": "L", "components": [{"type": "TextLabel", "fields": {"text": )" +
                         Nested(300) + "}}]}]}",
                     "values are nested deeper than 256 levels"},
        HostileLevel{"ObjectsInKeysNestedDeep", "{\"name\": " + Repeat("{\"a\": ", 50'000) + "1" + Repeat("}", 50'000) + "}",
                     "values are nested deeper than 256 levels"},
        HostileLevel{"ChildrenNestedDeep", DeepChildren(100'000), "values are nested deeper than 256 levels"},
        HostileLevel{"ChildrenNestedPastTheObjectLimit", DeepChildren(101),
                     "objects are nested deeper than 100 levels"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostileLevelText, NestingWithinTheLimitStillLoads) {
  Host host;
  Scene scene(host);
  // Bracket characters inside strings nest nothing.
  const std::string text = R"({"objects": [{"name": "L", "components": [{"type": "TextLabel", "fields": {"text": ")" +
                           Repeat("[{", 1000) + R"(\""}}]}]})";
  // The label holds 2000 opening brackets, far past the limit of 256, and ends in an escaped
  // quote. A scanner that took that quote for the end of the string would misread what follows.
  LoadLevelText(scene, Registry(), nullptr, text, "strings.json");
  EXPECT_EQ(scene.Roots().size(), 1u);
}

TEST(HostileLevelFile, AFolderIsRefusedAsUnreadable) {
  // The process id keeps parallel runs out of each other's folders. The name ends in .json, so
  // only the kind of the entry is left as a reason to refuse it.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("hostile_level_dir_" + std::to_string(::getpid()) + ".json");
  std::filesystem::create_directories(dir);
  Host host;
  Scene scene(host);
  try {
    LoadLevelFile(scene, Registry(), nullptr, dir);
    ADD_FAILURE() << "a folder loaded";
  } catch (const LevelError& e) {
    EXPECT_EQ(e.Problems().at(0).ToString(), dir.string() + ": cannot open the level file: it is a folder");
  }
  std::filesystem::remove_all(dir);
}

// A huge file used to be read whole before a word of it was judged; a FIFO blocked the load.
TEST(HostileLevelFile, AHugeFileOrAFifoIsRefusedNamingTheFileAndTheLimit) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("hostile_level_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path huge = dir / "huge.json", fifo = dir / "fifo.json";
  {
    // The stream is a temporary, closed at the end of the statement, so the file exists before it
    // is resized.
    std::ofstream(huge) << "{}";
  }
  // One byte past the limit is the smallest size that must be refused.
  std::filesystem::resize_file(huge, kMaxTextFileBytes + 1);  // sparse: costs no disk
  ASSERT_EQ(seeker::testing::MakeFifo(fifo.c_str()), 0);
  for (const auto& [file, why] : {std::pair<std::filesystem::path, std::string>{huge, "it is larger than the limit of 16 MiB"},
                                  {fifo, "it is a FIFO, not a regular file"}}) {
    Host host;
    Scene scene(host);
    try {
      LoadLevelFile(scene, Registry(), nullptr, file);
      ADD_FAILURE() << file << " loaded";
    } catch (const LevelError& e) {
      EXPECT_EQ(e.Problems().at(0).ToString(), file.string() + ": cannot open the level file: " + why);
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(JsonText, FindsTheFirstProblemWithItsPosition) {
  // Depth 2 is allowed when the limit is 2, a number too small for a double is no problem, and
  // digits or brackets inside a string are ignored.
  EXPECT_FALSE(CheckJsonText(R"({"a": [1, 2.5e300, -1e-400, "1e400 [[[["]})", 2));
  auto deep = CheckJsonText("[\n [\n  [1]]]", 2);
  ASSERT_TRUE(deep);
  EXPECT_EQ(deep->line, 3u);
  EXPECT_EQ(deep->column, 3u);
  // An escaped quote does not end the string.
  EXPECT_FALSE(CheckJsonText(R"(["\"[[[[", 1])", 1));
  // Surplus closing brackets must not take the depth below zero, or the openers after them would
  // seem to stay within 4.
  EXPECT_TRUE(CheckJsonText("]]]]]][[[[[[[1]]]]]]]", 4));
  auto huge = CheckJsonText(R"(["\"", 1e309])", 5);
  ASSERT_TRUE(huge);
  EXPECT_EQ(huge->column, 8u);
}

// Quotes and backslashes stay as they are, while control bytes and invalid UTF-8 become escapes.
// The limit counts bytes but gives way to whole characters: with a limit of 3, two characters of
// two bytes each are kept, 4 bytes in all.
TEST(JsonText, EchoCutsAndEscapesRawText) {
  EXPECT_EQ(EscapeForEcho("plain \"text\" \\n"), "plain \"text\" \\n");
  EXPECT_EQ(EscapeForEcho("a\x01z\x1b[2J\n\xff\xc3\xa9"), "a\\x01z\\x1b[2J\\n\\xff\xc3\xa9");
  EXPECT_EQ(EscapeForEcho(std::string(10'000'000, 'x'), 5), "xxxxx... (10000000 bytes)");
  // Never cut inside a character.
  EXPECT_EQ(EscapeForEcho("\xc3\xa9\xc3\xa9\xc3\xa9", 3), "\xc3\xa9\xc3\xa9... (6 bytes)");
}

}  // namespace
