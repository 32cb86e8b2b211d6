// A level parsed once and built from its document: the same objects and the same
// problems as a load from the text, and the document builds again unchanged.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/lib/registry.h"
#include "core/host.h"
#include "core/scene.h"
#include "host/level_loader.h"

namespace seeker::testing {
namespace {

// Feeds level texts through two routes, straight from text and through a parsed document, and
// requires both to end alike. Problems runs a load and turns the LevelError it throws into a list
// of strings, so the two routes compare as plain vectors, order included. A load that succeeds
// gives an empty list, and other exception types pass through to the test.
std::vector<std::string> Problems(const std::function<void()>& load) {
  try {
    load();
  } catch (const LevelError& e) {
    std::vector<std::string> out;
    for (const LevelProblem& p : e.Problems()) out.push_back(p.ToString());
    return out;
  }
  return {};
}

class LevelDocumentProblems : public ::testing::TestWithParam<const char*> {};

TEST_P(LevelDocumentProblems, AreTheProblemsOfALoadFromText) {
  const std::string text = GetParam();
  Host host;
  // Separate scenes keep objects left by one load out of the other's count.
  Scene fromText(host), fromDocument(host);
  const std::vector<std::string> expected =
      Problems([&] { LoadLevelText(fromText, GameRegistry(), nullptr, text, "levels/odd.json"); });
  // Without this, a text that loads cleanly would pass by comparing two empty lists.
  ASSERT_FALSE(expected.empty());
  // Parsing sits inside the lambda because a LevelError may come from either call.
  EXPECT_EQ(Problems([&] {
              LevelDocument document = ParseLevelText(text, "levels/odd.json");
              LoadLevelDocument(fromDocument, GameRegistry(), nullptr, document);
            }),
            expected);
  EXPECT_EQ(fromDocument.ObjectCount(), fromText.ObjectCount());
}

// 1e400 is beyond the largest double, about 1.8e308. The last text is an ordinary literal because
// a raw string would keep \xff as four characters instead of one byte, which is never valid UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Texts, LevelDocumentProblems,
    ::testing::Values(R"({"objects": [)", R"([1, 2])", R"({"objects": [{"name": "A"}], "objects": []})",
                      R"({"objects": [{"name": "A", "name": "B", "components": [{"type": "TextLabel",
                          "fields": {"txet": 1}}]}]})",
                      R"({"objects": [{"name": "A", "components": [{"type": "Nothing"}]}], "extra": 1})",
                      R"({"objects": [{"name": "A", "position": [1e400, 0, 0]}]})",
                      "{\"objects\": [{\"name\": \"\xff\"}]}"));

TEST(LevelDocument, BuildsTheSameLevelIntoEveryScene) {
  const LevelDocument document = ParseLevelText(
      R"({"name": "Twice", "objects": [{"name": "A", "position": [1, 2, 3], "children": [{"name": "B",
          "components": [{"type": "TextLabel", "fields": {"text": "hello"}}]}]}]})",
      "levels/twice.json");
  EXPECT_EQ(document.FileName(), "levels/twice.json");
  Host host;
  // The second pass would fail if the first had used up or altered the shared document.
  for (int i = 0; i < 2; ++i) {
    Scene scene(host);
    const LevelInfo info = LoadLevelDocument(scene, GameRegistry(), nullptr, document);
    EXPECT_EQ(info.name, "Twice");
    EXPECT_EQ(info.file, "levels/twice.json");
    ASSERT_NE(scene.FindPath("A/B"), nullptr);
    EXPECT_EQ(scene.FindPath("A")->GetTransform().Position().y, 2);
    EXPECT_EQ(scene.ObjectCount(), 2u);
  }
}

}  // namespace
}  // namespace seeker::testing
