// The trail, the bots, pickups and area triggers on the real navmesh and collision
// world: the choices where the game's rules leave things open, and the faults
// that must not crash.

#include <fstream>
#include <set>

#include "host/level_loader.h"
#include "search/area_triggers.h"
#include "search/bot.h"
#include "search/path_creater.h"
#include "search/pick_up_item.h"
#include "search/royal_game.h"
#include "search/royal_select.h"
#include "world_fixture.h"

namespace seeker::testing {
namespace {

class TrailTest : public WorldFixture {
 protected:
  // A corridor along +z with candidates at the given distances from z = 0.
  void Build(std::vector<float> candidates, int sprites = 6, int levelIndex = 0) {
    Ground({0, -0.5f, 200}, {20, 1, 420});
    for (int i = 0; i < sprites; ++i)
      sprites_.push_back(std::make_unique<Sprite>("s" + std::to_string(i), 1, 1, std::vector<std::uint8_t>(4, 255)));
    S().BeginBatch();
    SceneObject& selectObject = S().CreateObject("Select");
    selectObject.AddComponent<RoyalSelect>().levelIndex = levelIndex;
    SceneObject& step = S().CreateTemplate("Step");
    SceneObject& print = S().CreateTemplate("Print", &step);
    step.AddComponent<Steps>().spriteRenderer = &print.AddComponent<SpriteRenderer>();
    SceneObject& bot = S().CreateTemplate("Bot");
    auto& b = bot.AddComponent<Bot>();
    for (int i = 0; i < sprites; ++i) b.models.emplace_back(&S().CreateTemplate("Kind" + std::to_string(i), &bot));
    SceneObject& target = S().CreateObject("Target");
    SceneObject& o = S().CreateObject("Path");
    auto& agent = o.AddComponent<NavMeshAgent>();
    path = &o.AddComponent<PathCreater>();
    path->NMA = &agent;
    path->target = &target;
    path->stepPrefab = &step;
    path->botPrefab = &bot;
    path->stepsParent = &S().CreateObject("Trail");
    for (auto& s : sprites_) path->spriteSteps.emplace_back(s.get());
    for (float z : candidates) {
      SceneObject& p = S().CreateObject("P");
      p.GetTransform().SetLocalPosition({0, 0, z});
      path->positions.emplace_back(&p);
    }
    S().EndBatch();
    BuildNavMesh();
  }
  // Runs until the trail is laid (or `frames` have gone).
  bool Lay(int frames = 200) {
    for (int i = 0; i < frames && !path->isEndPath; ++i) Frames(1);
    return path->isEndPath;
  }
  int BotKind() {
    Bot* newest = nullptr;
    for (Component* c : S().AllComponents())
      if (auto* b = dynamic_cast<Bot*>(c); b && b->IsAlive()) newest = b;
    for (std::size_t i = 0; newest && i < newest->models.size(); ++i)
      if (newest->models[i] == newest->model) return static_cast<int>(i);
    return -1;
  }
  // The bot laid last (at the trail's end), on an active object.
  Bot* BotAtTrailEnd() {
    Bot* best = nullptr;
    float nearest = 1e9f;
    const Vector3 end = path->steps.empty() ? path->points.back() : path->steps.back()->GetTransform().Position();
    for (Component* c : S().AllComponents())
      if (auto* b = dynamic_cast<Bot*>(c); b && b->IsAlive() && b->Owner().ActiveInHierarchy()) {
        const float d = Vector3::Distance(b->GetTransform().Position(), end);
        if (d < nearest) nearest = d, best = b;
      }
    return best;
  }
  PathCreater* path = nullptr;
  std::vector<std::unique_ptr<Sprite>> sprites_;
};

TEST_F(TrailTest, BotKindIsDrawnOverHPlusOneOutcomesWithTheLevelsOwn) {
  Build({0, 150}, 6, 2);
  ASSERT_TRUE(Lay());
  std::map<int, int> kinds;
  for (int round = 0; round < 200; ++round) {
    ++kinds[BotKind()];
    // As a found bot would: a new trail from where the start stands.
    path->Init();
    ASSERT_TRUE(Lay()) << round;
  }
  std::set<int> seen;
  for (auto [k, n] : kinds) seen.insert(k);
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 5}));
  for (int k : {0, 1, 2, 5}) EXPECT_GT(kinds[k], 25) << k;  // about 50 each
  // Every footstep shows the footprint of the bot's kind.
  const int kind = BotKind();
  for (const auto& s : path->steps)
    EXPECT_EQ(s->GetComponent<Steps>()->spriteRenderer->sprite.Get(), sprites_[static_cast<std::size_t>(kind)].get());
}

TEST_F(TrailTest, TooShortATrailIsPlannedAnewThenTheBotStandsAtItsEndWithWhatTrailThereIs) {
  // Only one target, 15 units away: the 100th pick takes it, and its path has 6 footsteps.
  Build({0, 15});
  Frames(31);  // a second of real time, then the plan
  ASSERT_TRUE(Lay());
  EXPECT_TRUE(path->steps.empty());
  Bot* bot = nullptr;
  for (Component* c : S().AllComponents())
    if (auto* b = dynamic_cast<Bot*>(c)) bot = b;
  ASSERT_NE(bot, nullptr);
  // Where the sixth footstep (the last before the trims) stood: 5 * 2.2 along.
  const float start = path->points.front().z;
  const float end = path->points.back().z;
  EXPECT_NEAR(std::fabs(bot->GetTransform().Position().z - start), 11.0f, 0.01f);
  EXPECT_NEAR(std::fabs(end - start), 15.0f, 0.3f);
}

// The start is used up, and from then on every trail laid has at least ten footsteps
// where a longer one can be had (a short one is planned anew to another target), each
// footstep facing the next along the trail.
TEST_F(TrailTest, TheStartIsUsedUpAndEveryTrailIsLongEnoughAndFacesAhead) {
  Build({0, 150});
  ASSERT_TRUE(Lay());
  const Vector3 start = path->GetTransform().Position();
  ASSERT_EQ(path->positions.size(), 1u) << "the start is no target";
  EXPECT_GT(std::fabs(path->positions[0]->GetTransform().Position().z - start.z), 100);

  // From z = 0: a target 15 along (six footsteps) and one 40 along; neither lies in the
  // preferred distances, so each is drawn at random.
  S().BeginBatch();
  path->positions.clear();
  for (float z : {15.0f, 40.0f}) {
    SceneObject& p = S().CreateObject("Q");
    p.GetTransform().SetLocalPosition({0, 0, z});
    path->positions.emplace_back(&p);
  }
  S().EndBatch();
  path->GetTransform().SetPosition({0, 0, 0});
  for (int round = 0; round < 12; ++round) {
    path->Init();
    ASSERT_TRUE(Lay()) << round;
    const float length = std::fabs(path->points.back().z - path->points.front().z);
    EXPECT_GT(length, 2 * PathCreater::kTrim * PathCreater::kStepSpacing) << round;
    ASSERT_GE(path->steps.size(), 2u) << round;
    for (std::size_t i = 0; i + 1 < path->steps.size(); ++i) {
      const Transform& here = path->steps[i]->GetTransform();
      const Vector3 ahead = path->steps[i + 1]->GetTransform().Position() - here.Position();
      EXPECT_GT(Vector3::Dot(here.Rotation() * Vector3::Forward(), ahead), 0) << round << " " << i;
    }
  }
}

TEST_F(TrailTest, MissingGroundLogsErrOnceForEachFootstepDroppedAndTheyKeepThePathHeight) {
  Build({0, 150});
  // The navmesh was built with the floor; the floor goes after.
  ASSERT_TRUE(Lay());
  S().FindPath("Ground")->SetActive(false);
  Log::TakeCaptured();
  path->Init();
  Frames(1);  // planned; the next frame lays
  ASSERT_FALSE(path->isEndPath);
  Frames(1);
  ASSERT_TRUE(path->isEndPath);
  int errs = 0;
  for (const LogLine& line : Log::TakeCaptured()) errs += line.level == LogLevel::Error && line.text == "err";
  // Dropped after the first five are trimmed and before the last five are.
  EXPECT_EQ(errs, static_cast<int>(path->steps.size()) + PathCreater::kTrim);
  for (const auto& s : path->steps) EXPECT_NEAR(s->GetTransform().Position().y, 0.2f, 0.01f) << "path height";
}

TEST_F(TrailTest, BotKeepsItsConfiguredSoundWhereItsKindHasNoneAndABadKindIsAClearError) {
  Build({0, 150});
  S().BeginBatch();
  SceneObject& o = S().CreateObject("B");
  auto& bot = o.AddComponent<Bot>();
  for (int i = 0; i < 3; ++i) bot.models.emplace_back(&S().CreateObject("M" + std::to_string(i), &o));
  auto& own = S().CreateObject("Own", &o).AddComponent<AudioSource>();
  bot.sounds = {&S().CreateObject("S0", &o).AddComponent<AudioSource>(),
                &S().CreateObject("S1", &o).AddComponent<AudioSource>()};
  bot.sound = &own;
  S().EndBatch();
  bot.Init(2);
  EXPECT_EQ(bot.model.Get(), bot.models[2].Get());
  EXPECT_EQ(bot.sound.Get(), &own);
  for (const auto& m : bot.models) EXPECT_FALSE(m->ActiveSelf());
  bot.Init(1);
  EXPECT_EQ(bot.sound.Get(), bot.sounds[1].Get());
  Log::TakeCaptured();
  bot.Init(7);
  EXPECT_EQ(bot.model.Get(), nullptr);
  ASSERT_FALSE(Log::Captured().empty());
  EXPECT_EQ(Log::Captured().back().text, "Bot: no model for kind 7 (models has 3)");
}

// A trail laid again takes the last trail's footsteps, switched off meanwhile, in their
// order: each as a new copy would be (a changed one is made as its template again), the
// ones left over switched off behind them; a handle kept to a footstep reads empty, as it
// did when the footsteps were destroyed. A bot put away once found stands at a later
// trail's end, made as new.
TEST_F(TrailTest, ATrailLaidAgainTakesTheLastTrailsFootstepsAndBotAsNewCopies) {
  Build({0, 150});
  ASSERT_TRUE(Lay());
  SceneObject* trail = path->stepsParent.Get();
  auto objects = [&] {
    std::vector<SceneObject*> out;
    for (const auto& s : path->steps) out.push_back(s.Get());
    return out;
  };
  const std::vector<SceneObject*> first = objects();
  ASSERT_GT(first.size(), 30u);
  const Handle<SceneObject> kept(first[0]);
  SceneObject* print = first[0]->FindChild("Print");
  print->SetActive(false);
  print->GetComponent<SpriteRenderer>()->sortingOrder = 9;
  print->GetTransform().SetLocalPosition({5, 5, 5});
  Bot* bot = nullptr;
  for (Component* c : S().AllComponents())
    if (auto* b = dynamic_cast<Bot*>(c)) bot = b;
  ASSERT_NE(bot, nullptr);
  SceneObject* botObject = &bot->Owner();
  bot->SetEnabled(false);  // as a found bot is
  const Handle<SceneObject> keptBot(botObject);
  path->PutAwayBot(*botObject);
  EXPECT_FALSE(keptBot) << "a bot put away is gone to handles taken before";

  // A shorter trail, then the long one again.
  S().BeginBatch();
  SceneObject& near = S().CreateObject("Near");
  near.GetTransform().SetLocalPosition({0, 0, 60});
  const std::vector<Handle<SceneObject>> far = path->positions;
  path->positions = {Handle<SceneObject>(&near)};
  S().EndBatch();
  path->Init();
  EXPECT_FALSE(kept) << "a footstep put away is gone to handles taken before";
  for (SceneObject* o : first) EXPECT_FALSE(o->ActiveSelf());
  ASSERT_TRUE(Lay());
  const std::vector<SceneObject*> second = objects();
  ASSERT_GT(second.size(), 5u);
  ASSERT_LT(second.size(), first.size());
  EXPECT_EQ(second, std::vector<SceneObject*>(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(second.size())));
  ASSERT_EQ(trail->Children().size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(trail->Children()[i], first[i]) << i;
    EXPECT_EQ(first[i]->ActiveSelf(), i < second.size()) << i;
  }
  EXPECT_TRUE(print->ActiveSelf());
  EXPECT_EQ(print->GetComponent<SpriteRenderer>()->sortingOrder, 0);
  EXPECT_EQ(print->GetTransform().LocalPosition(), Vector3(0, 0, 0));
  const int kind = BotKind();
  for (SceneObject* o : second)
    EXPECT_EQ(o->GetComponent<Steps>()->spriteRenderer->sprite.Get(), sprites_[static_cast<std::size_t>(kind)].get());
  EXPECT_EQ(&BotAtTrailEnd()->Owner(), botObject) << "the bot put away stands at the new trail's end";
  EXPECT_TRUE(botObject->ActiveSelf());
  EXPECT_TRUE(BotAtTrailEnd()->Enabled());

  path->positions = far;
  path->Init();
  ASSERT_TRUE(Lay());
  const std::vector<SceneObject*> third = objects();
  ASSERT_EQ(third.size(), first.size());
  EXPECT_EQ(third, first);
  for (std::size_t i = 0; i + 1 < third.size(); ++i) {
    const Transform& here = third[i]->GetTransform();
    EXPECT_TRUE(third[i]->ActiveInHierarchy()) << i;
    EXPECT_GT(Vector3::Dot(here.Rotation() * Vector3::Forward(), third[i + 1]->GetTransform().Position() - here.Position()), 0)
        << i;
    EXPECT_NEAR(Vector3::Distance(here.Position(), third[i + 1]->GetTransform().Position()), PathCreater::kStepSpacing,
                0.5f)
        << i;
  }
}

class AreaTest : public WorldFixture {};

TEST_F(AreaTest, SpawnerPlacesOnePickupPerPointWhenAskedForMore) {
  S().BeginBatch();
  SceneObject& game = S().CreateObject("Game");
  game.AddComponent<RoyalGame>().maxItems = 5;
  SceneObject& item = S().CreateTemplate("Item");
  SceneObject& o = S().CreateObject("Spawner");
  auto& spawner = o.AddComponent<Spawner>();
  spawner.itemPrefab = &item;
  for (int i = 0; i < 3; ++i) {
    SceneObject& p = S().CreateObject("S");
    p.GetTransform().SetLocalPosition({10.0f * i, 0, 0});
    spawner.spawnPoints.emplace_back(&p);
  }
  S().EndBatch();
  Frames(1);
  int items = 0;
  std::set<float> xs;
  for (SceneObject* root : S().Roots())
    if (root->Name() == "Item") ++items, xs.insert(root->GetTransform().Position().x);
  EXPECT_EQ(items, 3);
  EXPECT_EQ(xs.size(), 3u);
  EXPECT_TRUE(spawner.spawnPoints.empty());
  EXPECT_EQ(spawner.spawnCount, 5);
  EXPECT_EQ(Log::Captured().back().text, "Spawner: maxItems 5 is more than the 3 spawn points; placing 3");
}

TEST_F(AreaTest, ModelShowsOnTheFrameAfterATimerOfZeroAndRespawnerWithoutAPointDoesNothing) {
  S().BeginBatch();
  SceneObject& model = S().CreateObject("Model");
  SceneObject& o = S().CreateObject("Spawn");
  auto& spawn = o.AddComponent<PickUpItemsSpawn>();
  spawn.itemModel = &model;
  S().EndBatch();
  Frames(1);
  model.SetActive(false);
  spawn.SetTimer();
  Frames(1);
  EXPECT_TRUE(model.ActiveSelf());
  EXPECT_TRUE(spawn.isSpawn);

  SceneObject& fall = Box("Fall", {0, 0, 0}, {4, 4, 4}, Layer::Trigger, true);
  fall.AddComponent<Respawner>();
  SceneObject& player = Box("Player", {0, 0, 20}, {1, 2, 1}, Layer::Player);
  player.SetTag("Player");
  Frames(1);
  EXPECT_EQ(Log::Captured().back().text,
            "Respawner: the level has no object named \"Respawn\"; entering does nothing");
  player.GetTransform().SetPosition({0, 0, 1});
  Frames(1);
  EXPECT_EQ(player.GetTransform().Position(), (Vector3{0, 0, 1}));
  // A point that appears later is found at the next entry.
  S().CreateObject("Respawn").GetTransform().SetPosition({5, 1, 40});
  player.GetTransform().SetPosition({0, 0, 30});
  Frames(1);
  player.GetTransform().SetPosition({0, 0, 1});
  Frames(1);
  EXPECT_EQ(player.GetTransform().Position(), (Vector3{5, 1, 40}));
}

TEST_F(AreaTest, RespawnerTakesThePointOfItsOwnPlace) {
  // Two places side by side, both open, each with its "Respawn".
  S().BeginBatch();
  SceneObject* volumes[2];
  for (int i = 0; i < 2; ++i) {
    SceneObject& place = S().CreateObject("Place" + std::to_string(i));
    S().CreateObject("Respawn", &place).GetTransform().SetPosition({100.0f * i, 1, 10});
    SceneObject& areas = S().CreateObject("Areas", &place);
    SceneObject& fall = S().CreateObject("Fall", &areas);
    fall.GetTransform().SetPosition({100.0f * i, 0, 0});
    fall.GetTransform().SetLocalScale({4, 4, 4});
    auto& box = fall.AddComponent<BoxCollider>();
    box.isTrigger = true;
    box.layer = Layer::Trigger;
    fall.AddComponent<Respawner>();
    volumes[i] = &fall;
  }
  S().EndBatch();
  SceneObject& player = Box("Player", {0, 0, 50}, {1, 2, 1}, Layer::Player);
  player.SetTag("Player");
  Frames(1);
  player.GetTransform().SetPosition(volumes[1]->GetTransform().Position());
  Frames(1);
  EXPECT_EQ(player.GetTransform().Position(), (Vector3{100, 1, 10}));
}

TEST_F(AreaTest, ABotIsFoundAndScoredOnceHoweverOftenThePlayerWalksIntoIt) {
  S().BeginBatch();
  RoyalGame& game = S().CreateObject("Game").AddComponent<RoyalGame>();
  S().EndBatch();
  SceneObject& o = Box("Bot", {0, 0, 0}, {2, 2, 2}, Layer::Trigger, true);
  auto& bot = o.AddComponent<Bot>();
  for (int i = 0; i < 2; ++i) bot.models.emplace_back(&S().CreateObject("M" + std::to_string(i), &o));
  bot.Init(1);
  SceneObject& player = Box("Player", {0, 0, 20}, {1, 2, 1}, Layer::Player);
  player.SetTag("Player");
  Frames(1);
  for (int entry = 0; entry < 3; ++entry) {
    player.GetTransform().SetPosition({0, 0, 0});
    Frames(1);
    player.GetTransform().SetPosition({0, 0, 20});
    Frames(1);
  }
  EXPECT_TRUE(bot.models[1]->ActiveSelf());
  EXPECT_EQ(game.countPickUpItems, 1);
  EXPECT_EQ(game.CurrentScore(), 50);
}

struct RespawnCase {
  const char* name;
  float timeToRespawn;
  int hiddenFrames;  // frames of 1/30 s the model stays hidden after the timer is set
};
class PickupRespawn : public AreaTest, public ::testing::WithParamInterface<RespawnCase> {};

TEST_P(PickupRespawn, TheModelShowsOnceTheTimerHasRunOut) {
  S().BeginBatch();
  SceneObject& model = S().CreateObject("Model");
  auto& spawn = S().CreateObject("Spawn").AddComponent<PickUpItemsSpawn>();
  spawn.itemModel = &model;
  spawn.timeToRespawn = GetParam().timeToRespawn;
  S().EndBatch();
  Frames(1);
  model.SetActive(false);
  spawn.SetTimer();
  Frames(GetParam().hiddenFrames);
  EXPECT_FALSE(model.ActiveSelf());
  EXPECT_FALSE(spawn.isSpawn);
  Frames(3);
  EXPECT_TRUE(model.ActiveSelf());
  EXPECT_TRUE(spawn.isSpawn);
}

// The timer runs down 1/30 s a frame and the model shows on the frame after it runs out
// (within three frames of its end, as the sum of thirtieths rounds).
INSTANTIATE_TEST_SUITE_P(Timers, PickupRespawn,
                         ::testing::Values(RespawnCase{"HalfASecond", 0.5f, 14}, RespawnCase{"TwoSeconds", 2, 59}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AreaTest, ARespawnerMovesOnlyThePlayerAndSkipsItsPlacesSwitchedOffPoint) {
  S().BeginBatch();
  S().CreateObject("Respawn").GetTransform().SetPosition({-50, 1, 0});
  SceneObject& place = S().CreateObject("Place");
  SceneObject& off = S().CreateObject("Respawn", &place);
  off.GetTransform().SetPosition({50, 1, 0});
  off.SetActive(false);
  SceneObject& fall = S().CreateObject("Fall", &place);
  fall.GetTransform().SetLocalScale({4, 4, 4});
  auto& box = fall.AddComponent<BoxCollider>();
  box.isTrigger = true;
  box.layer = Layer::Trigger;
  fall.AddComponent<Respawner>();
  S().EndBatch();
  SceneObject& crate = Box("Crate", {0, 0, 30}, {1, 1, 1}, Layer::Player);
  SceneObject& player = Box("Player", {0, 0, 50}, {1, 2, 1}, Layer::Player);
  player.SetTag("Player");
  Frames(1);
  crate.GetTransform().SetPosition({0, 0, 0});
  Frames(1);
  EXPECT_EQ(crate.GetTransform().Position(), (Vector3{0, 0, 0})) << "not the player: stays";
  player.GetTransform().SetPosition({0.5f, 0, 0});
  Frames(1);
  EXPECT_EQ(player.GetTransform().Position(), (Vector3{-50, 1, 0}));
}

// One position is used up as the start and leaves no target: a level needs two.
TEST_F(AreaTest, ATrailNeedsTwoPositionsAtLevelLoad) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "seeker_positions.json";
  for (const char* positions : {R"(["A"])", R"(["A", "B"])"}) {
    std::ofstream(file) << R"({"objects": [
      {"name": "Floor", "position": [0, -0.5, 0], "scale": [40, 1, 40],
       "components": [{"type": "BoxCollider", "fields": {"layer": "Ground"}}]},
      {"name": "A", "position": [0, 0, 0]}, {"name": "B", "position": [0, 0, 10]}, {"name": "T"},
      {"name": "Path", "components": [{"type": "NavMeshAgent"},
        {"type": "PathCreater", "fields": {"NMA": "Path:NavMeshAgent", "target": "T", "positions": )"
                        << positions << R"(,
          "stepPrefab": "$S", "botPrefab": "$B", "stepsParent": "T", "spriteSteps": ["Sprites/footprint0"]}}]}],
     "templates": [{"name": "S", "components": [{"type": "Steps", "fields": {"spriteRenderer": "$S:SpriteRenderer"}},
                                                  {"type": "SpriteRenderer"}]},
                   {"name": "B", "components": [{"type": "Bot", "fields": {"models": ["$B/M"]}}],
                    "children": [{"name": "M"}]}]})";
    const bool one = std::string(positions) == R"(["A"])";
    try {
      world->LoadLevel(file);
      EXPECT_FALSE(one) << "one position loaded";
    } catch (const LevelError& e) {
      ASSERT_TRUE(one) << e.what();
      ASSERT_EQ(e.Problems().size(), 1u);
      EXPECT_EQ(e.Problems()[0].field, "positions");
      EXPECT_EQ(e.Problems()[0].message, "needs at least 2 entries (one is used up as the start), has 1");
    }
  }
  std::filesystem::remove(file);
}

TEST_F(AreaTest, CandidateOffTheNavmeshIsALoadProblem) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "seeker_off_mesh.json";
  std::ofstream(file) << R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "scale": [40, 1, 40],
     "components": [{"type": "BoxCollider", "fields": {"layer": "Ground"}}]},
    {"name": "A", "position": [0, 0, 0]}, {"name": "Far", "position": [0, 0, 90]},
    {"name": "T"},
    {"name": "Path", "components": [{"type": "NavMeshAgent"},
      {"type": "PathCreater", "fields": {"NMA": "Path:NavMeshAgent", "target": "T", "positions": ["A", "Far"],
        "stepPrefab": "$S", "botPrefab": "$B", "stepsParent": "T", "spriteSteps": ["Sprites/footprint0"]}}]}],
   "templates": [{"name": "S", "components": [{"type": "Steps", "fields": {"spriteRenderer": "$S:SpriteRenderer"}},
                                                {"type": "SpriteRenderer"}]},
                 {"name": "B", "components": [{"type": "Bot", "fields": {"models": ["$B/M"]}}],
                  "children": [{"name": "M"}]}]})";
  try {
    world->LoadLevel(file);
    FAIL() << "the level loaded";
  } catch (const LevelError& e) {
    ASSERT_EQ(e.Problems().size(), 1u);
    EXPECT_EQ(e.Problems()[0].objectPath, "Path");
    EXPECT_EQ(e.Problems()[0].component, "PathCreater");
    EXPECT_EQ(e.Problems()[0].message, "positions: entry 1 (Far) lies off the navmesh");
  }
  EXPECT_TRUE(S().Roots().empty()) << "nothing of the level stays";
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace seeker::testing
