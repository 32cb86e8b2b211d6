// Counts heap allocations on the per-frame path of the shipped level, with a
// search game running, of a walking search game through the real collision
// world and navmesh, of generated levels, and while levels load.

#include <gtest/gtest.h>

#include <iostream>

#include "app/lib/trail_walker.h"
#include "host/level_loader.h"
#include "search/bot.h"
#include "support/allocation_counter.h"
#include "support/generated_level.h"
#include "support/running_spine.h"
#include "support/walking_search.h"

namespace seeker::testing {
namespace {

TEST(FrameAllocations, SpineLevelWithAGameRunningAllocatesNothing) {
  RunningSpine spine(10000);
  ASSERT_NE(spine.game, nullptr);
  ASSERT_TRUE(spine.game->isVisionEnable);
  // Warm-up: the ad service starts and its first loads complete.
  spine.Frames(120);

  AllocationCounter::Start();
  spine.Frames(1000);
  long allocations = AllocationCounter::Stop();
  EXPECT_TRUE(spine.game->isStart);
  EXPECT_EQ(allocations, 0);
}

TEST(FrameAllocations, WalkingSearchGameAllocatesNothingOnFramesThatLayNoTrail) {
  WalkingSearch search;
  ASSERT_NE(search.game, nullptr);
  ASSERT_TRUE(search.TrailLaid());
  ASSERT_TRUE(search.game->isVisionEnable);
  const Vector3 start = search.game->player->GetTransform().Position();
  // Warm-up: the ad service's first loads, the collision world's pools.
  for (int i = 0; i < 120; ++i) search.Walk();

  AllocationCounter::Start();
  for (int i = 0; i < 1000; ++i) search.Walk();
  const long allocations = AllocationCounter::Stop();
  EXPECT_EQ(allocations, 0);
  EXPECT_TRUE(search.game->isStart);
  EXPECT_TRUE(search.path->isEndPath) << "no trail was laid in the counted frames";
  EXPECT_GT(Vector3::Distance(start, search.game->player->GetTransform().Position()), 0.5f) << "it walked";
}

TEST(FrameAllocations, TrailLayingFrameAllocatesItsFootstepsAndItsBot) {
  WalkingSearch search;
  ASSERT_TRUE(search.TrailLaid());
  search.path->Init();
  search.world.Frame(WalkingSearch::kStep);  // the path is planned between frames
  ASSERT_FALSE(search.path->isEndPath);
  AllocationCounter::Start();
  search.world.Frame(WalkingSearch::kStep);
  const long allocations = AllocationCounter::Stop();
  ASSERT_TRUE(search.path->isEndPath);
  const std::size_t steps = search.path->steps.size();
  std::cout << "a trail-laying frame of " << steps + 10 << " footsteps allocated " << allocations << " times\n";
  // The last trail's footsteps are laid again, but its bot still hides: a copy of the
  // bot's template (ten objects and their components), and any footsteps beyond the
  // last trail's, copied at about ten blocks each.
  EXPECT_GT(allocations, 0);
  EXPECT_LT(allocations, static_cast<long>(12 * steps + 150));
}

// Once the level has run a trail, laying the next (its bot put away when found, as
// the game does once it is out of view) reuses the footsteps and the bot: no copy, no
// heap block, and the same footsteps where they were.
TEST(FrameAllocations, LayingATrailAgainAllocatesNothingOnceOneHasRun) {
  WalkingSearch search;
  ASSERT_TRUE(search.TrailLaid());
  Scene& scene = search.world.GetScene();
  PathCreater* path = search.path;
  const Vector3 from = path->GetTransform().Position();
  const Vector3 to = path->target->GetTransform().Position();
  auto layAgain = [&] {
    while (Bot* bot = HiddenBot(scene)) path->PutAwayBot(bot->Owner());
    path->Init();
    path->GetTransform().SetPosition(from);
    path->NMA->SetDestination(to);
    search.world.Frame(WalkingSearch::kStep);  // planned between frames
    EXPECT_FALSE(path->isEndPath);
    AllocationCounter::Start();
    search.world.Frame(WalkingSearch::kStep);
    return AllocationCounter::Stop();
  };
  layAgain();  // warm-up: the first bot put away, the lists of spares at their size
  ASSERT_TRUE(path->isEndPath);
  std::vector<SceneObject*> objects;
  std::vector<Vector3> places;
  for (const auto& s : path->steps) objects.push_back(s.Get()), places.push_back(s->GetTransform().Position());
  ASSERT_GT(objects.size(), 10u);
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(layAgain(), 0) << round;
    ASSERT_TRUE(path->isEndPath);
    ASSERT_EQ(path->steps.size(), objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
      EXPECT_EQ(path->steps[i].Get(), objects[i]);
      EXPECT_EQ(path->steps[i]->GetTransform().Position(), places[i]);
    }
    ASSERT_NE(HiddenBot(scene), nullptr);
  }
}

}  // namespace
}  // namespace seeker::testing

#include "flow/loading_screen.h"
#include "support/running_menu.h"

namespace seeker::testing {
namespace {

TEST(FrameAllocations, MenuLevelAtRestAndWhileTheLoadingLabelAnimatesAllocatesNothing) {
  RunningMenu menu;
  // Warm-up: the ad service starts, the lava grows to its full size, the timers count.
  menu.Frames(300);

  AllocationCounter::Start();
  menu.Frames(600);
  long atRest = AllocationCounter::Stop();
  EXPECT_EQ(atRest, 0);

  // The dot animation, paused game and all; one cycle warms the label's buffer.
  menu.world.GetScene().GetTime().timeScale = 0;
  LoadingScreen* screen = LoadingScreen::Instance.Get();
  ASSERT_NE(screen, nullptr);
  screen->StartRoutine("LabelUpdate");
  menu.Frames(300);
  AllocationCounter::Start();
  menu.Frames(600);
  long animating = AllocationCounter::Stop();
  EXPECT_EQ(animating, 0);
  EXPECT_NE(screen->loadingLabel->Text(), "");
}

}  // namespace
}  // namespace seeker::testing

namespace seeker::testing {
namespace {

// Half of what a loaded object of this level cost before the document was built
// with room for small objects, repeated keys were found without a set of keys per
// object and liveness blocks were made on first use (128).
constexpr long kAllocationsPerLoadedObject = 64;

// A generated level of a thousand objects, a per-frame step on each, switched on
// and off and destroyed piecemeal as a game does.
class GeneratedLevelAllocations : public ::testing::Test {
 protected:
  void Load(int objects) {
    LoadLevelText(scene, GeneratedLevelRegistry(), nullptr, GeneratedLevel(objects, true), "generated.json");
  }
  Host host;
  Scene scene{host};
};

TEST_F(GeneratedLevelAllocations, NonePerFrameAtAThousandObjects) {
  Load(1000);
  std::vector<SceneObject*> roots = scene.Roots();
  ASSERT_EQ(roots.size(), 1000u);
  auto frame = [&](int i) {
    roots[static_cast<std::size_t>(i % 500)]->SetActive(i % 2 == 0);
    scene.Frame(1 / 60.0f);
  };
  for (int i = 0; i < 10; ++i) frame(i);  // warm-up

  AllocationCounter::Start();
  for (int i = 0; i < 1000; ++i) frame(i);
  long allocations = AllocationCounter::Stop();
  EXPECT_EQ(allocations, 0);
  // An object never switched off turned once a frame.
  auto* spinner = roots[999]->GetComponent<Spinner>();
  ASSERT_NE(spinner, nullptr);
  EXPECT_NEAR(spinner->angle, spinner->speed * 1010 / 60.0f, 0.1f);
}

TEST_F(GeneratedLevelAllocations, DestroyingObjectsMidGameAllocatesNothingOnceBuffersGrew) {
  Load(1000);
  std::vector<SceneObject*> roots = scene.Roots();
  scene.Destroy(*roots[0]);
  scene.Frame(1 / 60.0f);  // warm-up: the destroy queue reaches its working size

  AllocationCounter::Start();
  for (std::size_t i = 1; i < 500; ++i) {
    scene.Destroy(*roots[i]);
    scene.Frame(1 / 60.0f);
  }
  long allocations = AllocationCounter::Stop();
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(scene.ObjectCount(), 500u);
  EXPECT_EQ(scene.AllComponents().size(), 2000u);
}

// Each loaded object costs a bounded number of heap blocks (its own, its
// components', their fields', and its share of the file's parse), whatever the size.
TEST_F(GeneratedLevelAllocations, LoadingCostsABoundedNumberOfAllocationsPerObject) {
  const std::string text = GeneratedLevel(1000, true);
  AllocationCounter::Start();
  LoadLevelText(scene, GeneratedLevelRegistry(), nullptr, text, "generated.json");
  long allocations = AllocationCounter::Stop();
  EXPECT_LE(allocations, 1000 * kAllocationsPerLoadedObject) << static_cast<double>(allocations) / 1000 << " per object";
}

}  // namespace
}  // namespace seeker::testing
