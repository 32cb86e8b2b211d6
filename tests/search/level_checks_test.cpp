// The search game's controllers refuse, at level load, configurations that
// would index past their per-level lists or divide by an empty meter.

#include <gtest/gtest.h>

#include <string>

#include "app/lib/registry.h"
#include "core/kernel/program_state.h"
#include "host/level_loader.h"

namespace seeker {
namespace {

// Builds a level in which only the two per-level lists vary; both arguments are pasted in as raw
// JSON. RoyalSelect's own `items` stays at three entries, and that is the count the lists are
// measured against. The references share the objects P, L and F, since the checks need targets of
// the right kind, not distinct ones.
std::string Level(const std::string& levelItems, const std::string& visionTimes) {
  return R"({ "objects": [
    { "name": "Game", "components": [
      { "type": "RoyalGame", "fields": {
        "player": "P", "scene3D": "P", "arrow": "P", "stepsParrent": "P", "screenEffectParent": "P",
        "scoreUI": "L", "endScoreUI": "L", "endScoreUI2": "L", "timerLabel": "L", "visionUI": "F",
        "levelItems": )" + levelItems + R"(, "visionTimes": )" + visionTimes + R"( } },
      { "type": "RoyalSelect", "fields": {
        "helpContainer": "P", "selectContainer": "P", "gameContainer": "P", "endGameContainer": "P",
        "gameContainer2d": "P", "JoyStick": "P", "currencyRWC": "P", "items": ["P", "P", "P"] } } ] },
    { "name": "P" },
    { "name": "L", "components": [ { "type": "TextLabel" } ] },
    { "name": "F", "components": [ { "type": "FillSprite" } ] } ] })";
}

// Gives one line per problem, or an empty string when the level loads. Each call uses a new host
// and scene, so nothing carries over between levels.
std::string Problems(const std::string& text) {
  Host host;
  Scene scene(host, 1);
  try {
    LoadLevelText(scene, GameRegistry(), nullptr, text, "test.json");
  } catch (const LevelError& e) {
    std::string all;
    for (const auto& p : e.Problems()) all += p.ToString() + "\n";
    return all;
  }
  return "";
}

TEST(SearchLevelChecks, EveryCarouselLevelNeedsItsLevelObjectsAndVisionTime) {
  ProgramState::Reset();
  EXPECT_EQ(Problems(Level(R"(["P", "P", "P"])", "[3, 4, 5]")), "");

  // Both lists are one entry short, and both must be named after a single load.
  std::string short_ = Problems(Level(R"(["P", "P"])", "[3, 4]"));
  EXPECT_NE(short_.find("levelItems: has 2 entries but Game:RoyalSelect shows 3 levels"), std::string::npos) << short_;
  EXPECT_NE(short_.find("visionTimes: has 2 entries but Game:RoyalSelect shows 3 levels"), std::string::npos) << short_;

  // Entries are counted from 0, so the zero in the middle is entry 1.
  std::string empty = Problems(Level(R"(["P", "P", "P"])", "[3, 0, 5]"));
  EXPECT_NE(empty.find("visionTimes: entry 1 must be greater than 0"), std::string::npos) << empty;

  // The list has the right length here; the null inside it is what gets the level refused.
  std::string missing = Problems(Level(R"(["P", null, "P"])", "[3, 4, 5]"));
  EXPECT_NE(missing.find("levelItems"), std::string::npos) << missing;
}

// A pickup template whose part spawns the template again would fill the scene
// frame by frame: the level is refused before it runs, naming the chain.
TEST(SearchLevelChecks, ASpawnerInsideTheTemplateItCopiesIsRefused) {
  ProgramState::Reset();
  // The raw string breaks off inside the quotes of the last itemPrefab, so `inner` becomes the
  // template that PickUp's own child spawns.
  auto level = [](const char* inner) {
    return std::string(R"({ "objects": [ { "name": "Point" },
      { "name": "Start", "components": [ { "type": "Spawner", "fields": { "spawnPoints": ["Point"], "itemPrefab": "$PickUp" } } ] } ],
      "templates": [ { "name": "PickUp", "children": [ { "name": "More", "components": [
        { "type": "Spawner", "fields": { "spawnPoints": ["Point"], "itemPrefab": ")") +
           inner + R"(" } } ] } ] }, { "name": "Coin" } ] })";
  };
  // Coin has no spawner, so the chain Start, PickUp, Coin ends and the level loads.
  EXPECT_EQ(Problems(level("$Coin")), "");
  // The whole text is compared, so a second reported problem would fail the test as well.
  EXPECT_EQ(Problems(level("$PickUp")),
            "test.json: $PickUp/More: Spawner.itemPrefab: its copies would copy themselves again without end: "
            "$PickUp/More:Spawner.itemPrefab copies $PickUp\n");
}

}  // namespace
}  // namespace seeker
