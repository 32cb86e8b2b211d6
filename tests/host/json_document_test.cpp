// The level loader's one-pass JSON reader against the JSON library: it must take
// exactly the texts the library takes (after the nesting and number checks), read
// the same values, and refuse the rest, which then go to the library for its message.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/json_document.h"
#include "host/json_text.h"

namespace {

using namespace seeker;

// What the loader took before the one-pass reader: the checks, then the library.
bool LibraryTakes(std::string_view text, int maxNesting, std::string& dump) {
  // CheckJsonText returns a problem, so a true result means refusal. It has to come first because
  // the library has no nesting limit of its own and would take [[[[[1]]]]] where the reader must
  // not.
  if (CheckJsonText(text, maxNesting)) return false;
  try {
    // ordered_json keeps keys in file order, which lets the dumps be compared as plain strings. On
    // refusal `dump` is left untouched.
    dump = nlohmann::ordered_json::parse(text).dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

// More nodes than the text has bytes: the document grows by several blocks.
std::string ManySmallObjects() {
  std::string text = "[";
  // The comma goes before each object but the first. The text nests only two levels, so the limit
  // of 4 used by the test does not refuse it.
  for (int i = 0; i < 20000; ++i) text += std::string(i ? "," : "") + "{\"k\":" + std::to_string(i) + "}";
  return text + "]";
}

struct JsonCase {
  const char* name;
  std::string text;
};
// Shows the case by name in gtest's output instead of by its text, which may be very long or hold
// raw bytes.
void PrintTo(const JsonCase& c, std::ostream* os) { *os << c.name; }

class JsonDocumentAgainstLibrary : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonDocumentAgainstLibrary, TakesWhatTheLibraryTakesAndReadsTheSameValues) {
  const std::string& text = GetParam().text;
  std::string expected;
  // The expected verdict is computed, not written in the table, so a new case needs only a name
  // and a text. Both sides must get the same limit, 4, or the nesting cases would disagree.
  const bool takes = LibraryTakes(text, 4, expected);
  JsonDocument doc;
  std::vector<std::string> duplicates;
  // Asserted, because after a wrong verdict there is no sound document to dump. A refused text is
  // done here; only the verdict is compared.
  ASSERT_EQ(doc.Read(text, 4, duplicates), takes) << text;
  if (takes) {
    EXPECT_EQ(doc.Root().Dump(), expected);
    // A copy of what the library read is the same document.
    JsonDocument copy;
    // The parsed library value is a temporary and is gone before the next line dumps the copy, so
    // Assign may not keep references into it.
    copy.Assign(nlohmann::ordered_json::parse(text));
    EXPECT_EQ(copy.Root().Dump(), expected);
  }
}

// The nesting cases sit on both sides of the limit: four brackets are taken, five are refused.
// 18446744073709551615 is the largest unsigned 64-bit integer, so the value after it no longer
// fits an integer type. NulByte passes its length, 7, because a plain literal would end at the
// NUL.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonDocumentAgainstLibrary,
    ::testing::Values(
        JsonCase{"Scalars", R"([null, true, false, 0, -0, 12, -12, 1.5, -1.25e-3, 1E5, 2e+2, 0.0])"},
        JsonCase{"IntegerLimits", "[9223372036854775807, -9223372036854775808, 18446744073709551615, "
                                  "18446744073709551616, -9223372036854775809]"},
        JsonCase{"TinyNumbersRoundToZeroOrADenormal", "[1e-400, -4.9e-324, 2.2250738585072014e-308]"},
        JsonCase{"NumberTooLarge", "[1e309]"},
        JsonCase{"ObjectsKeepFileOrder", R"({"b": 1, "a": {"z": [], "y": {}}, "": "empty key"})"},
        JsonCase{"RepeatedKeyKeepsFirstPlaceAndLastValue", R"({"a": 1, "b": 2, "a": [3]})"},
        JsonCase{"RepeatedKeyInALargeObject",
                 R"({"k0":0,"k1":1,"k2":2,"k3":3,"k4":4,"k5":5,"k6":6,"k7":7,"k8":8,"k9":9,"k10":10,)"
                 R"("k11":11,"k12":12,"k13":13,"k14":14,"k15":15,"k16":16,"k17":17,"k3":"again","k18":18})"},
        JsonCase{"Escapes", R"(["\"\\\/\b\f\n\r\t", "\u0041\u00e9\u20ac\ud83d\ude00", "a\u0000b"])"},
        JsonCase{"Utf8", "[\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\x7f\"]"},
        JsonCase{"ByteOrderMark", "\xEF\xBB\xBF {\"a\": 1}"},
        JsonCase{"SpaceAround", " \t\r\n[ 1 ,\n2 ] \n"},
        JsonCase{"NestedToTheLimit", "[[[[1]]]]"},
        JsonCase{"NestedPastTheLimit", "[[[[[1]]]]]"},
        JsonCase{"ObjectsNestedPastTheLimit", R"({"a": {"b": {"c": {"d": {}}}}})"},
        JsonCase{"Empty", ""},
        JsonCase{"OnlySpace", "  \n"},
        JsonCase{"TrailingComma", "[1, 2,]"},
        JsonCase{"TrailingCommaInObject", R"({"a": 1,})"},
        JsonCase{"TwoValues", "[1] [2]"},
        JsonCase{"LeadingZero", "[01]"},
        JsonCase{"BarePoint", "[1.]"},
        JsonCase{"BareExponent", "[1e]"},
        JsonCase{"LonelyMinus", "[-]"},
        JsonCase{"PlusSign", "[+1]"},
        JsonCase{"CutWord", "[tru]"},
        JsonCase{"WordRunsOn", "[truex]"},
        JsonCase{"UnquotedKey", "{a: 1}"},
        JsonCase{"MissingColon", R"({"a" 1})"},
        JsonCase{"UnclosedString", R"(["abc)"},
        JsonCase{"RawNewlineInString", "[\"a\nb\"]"},
        JsonCase{"BadEscape", R"(["\x41"])"},
        JsonCase{"ShortUnicodeEscape", R"(["\u12"])"},
        JsonCase{"LoneHighSurrogate", R"(["\ud83d"])"},
        JsonCase{"LoneLowSurrogate", R"(["\ude00"])"},
        JsonCase{"HighSurrogateWithoutLow", R"(["\ud83d\u0041"])"},
        JsonCase{"OverlongUtf8", "[\"\xc0\xaf\"]"},
        JsonCase{"Utf8Surrogate", "[\"\xed\xa0\x80\"]"},
        JsonCase{"Utf8PastTheLastCodePoint", "[\"\xf4\x90\x80\x80\"]"},
        JsonCase{"CutUtf8", "[\"\xe2\x82\"]"},
        JsonCase{"Comment", "[1] // no"},
        JsonCase{"PartialByteOrderMark", "\xEF\xBB [1]"},
        JsonCase{"NulByte", std::string("[1,\0 2]", 7)},
        JsonCase{"UnclosedArray", "[1, [2]"},
        JsonCase{"ClosedTooOften", "[1]]"},
        JsonCase{"ManySmallObjects", ManySmallObjects()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonDocument, NotesEachRepeatedKeyWithWhereItSits) {
  JsonDocument doc;
  std::vector<std::string> duplicates;
  // Repeated keys do not make Read fail; they are collected on the side, and the caller decides
  // what they mean.
  ASSERT_TRUE(doc.Read(R"({"a": 1, "a": 2, "objects": [{}, {"components": [{"t": 1, "t": {"x": 0, "x": 1}}]}]})",
                       kMaxJsonNesting, duplicates));
  // The place is the object holding the key, with array entries counted from 0. "t" comes before
  // "x" because the repeated "t" is met before the object that is its value.
  EXPECT_EQ(duplicates, (std::vector<std::string>{"duplicate key \"a\" in the level",
                                                  "duplicate key \"t\" in objects[1].components[0]",
                                                  "duplicate key \"x\" in objects[1].components[0].t"}));
  // The last value wins at each level: "a" is 2, and the "t" that was 1 becomes the object, whose
  // own "x" is 1.
  EXPECT_EQ(doc.Root().Dump(), R"({"a":2,"objects":[{},{"components":[{"t":{"x":1}}]}]})");
}

// Strings without escapes refer into the text; escaped ones and everything else live in
// the document, which can be moved.
TEST(JsonDocument, ValuesSurviveAMoveOfTheDocument) {
  // Declared outside the inner block on purpose: "plain" has no escapes and refers into this
  // string, so the text must outlive the document that reads it.
  const std::string text = R"({"plain": "abc", "escaped": "a\tb", "list": [1, 2.5, "x"]})";
  JsonDocument moved;
  {
    JsonDocument doc;
    std::vector<std::string> duplicates;
    ASSERT_TRUE(doc.Read(text, kMaxJsonNesting, duplicates));
    // `doc` is destroyed at the end of this block, so the reads below succeed only if the nodes
    // and the unescaped "a\tb" went over to `moved`.
    moved = std::move(doc);
  }
  const JsonNode& root = moved.Root();
  ASSERT_TRUE(root.IsObject());
  EXPECT_EQ(root.Find("plain")->String(), "abc");
  EXPECT_EQ(root.Find("escaped")->String(), "a\tb");
  EXPECT_EQ(root.Find("list")->Size(), 3u);
  EXPECT_EQ((*root.Find("list"))[1].Number(), 2.5);
  // A missing key gives a null pointer, so a caller must test the result before using it.
  EXPECT_EQ(root.Find("missing"), nullptr);
  // None of the root's members is an object, so the answer is true on account of the root itself;
  // the list, with two numbers and a string, gives false.
  EXPECT_TRUE(root.HoldsObject());
  EXPECT_FALSE(root.Find("list")->HoldsObject());
}

}  // namespace
