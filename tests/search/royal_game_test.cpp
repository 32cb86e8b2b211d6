#include <gtest/gtest.h>

#include <cmath>

#include "support/game_fixture.h"

namespace seeker::testing {
namespace {

class RoyalGameTest : public GameFixture {};

// The time scale matters because closing a game sets it to 0, and the countdown stands still while
// it is 0.
TEST_F(RoyalGameTest, CreationResumesTimeAndKeepsTheScreenAwake) {
  Build();
  EXPECT_EQ(RoyalGame::Instance.Get(), game);
  EXPECT_EQ(scene->GetTime().timeScale, 1.0f);
  EXPECT_EQ(device.sleepTimeout, SleepTimeout::NeverSleep);
}

// From 0.5 s, frames of 0.2 s leave about 0.3, 0.1 and -0.1. The game still runs on the third
// frame, because the end is decided from the time left before the frame's own subtraction; the
// fourth frame ends it.
TEST_F(RoyalGameTest, CountdownEndsOnTheFrameAfterItReachesZeroExactlyOnce) {
  Build(3, [&] { game->timeToGameOver = 0.5f; });
  scene->Frame(0.2f);  // before-first-frame steps; no countdown before Open
  game->Open(0);
  for (int frame = 1; frame <= 3; ++frame) {
    scene->Frame(0.2f);
    EXPECT_TRUE(game->isStart) << "frame " << frame;
    EXPECT_EQ(game->timerLabel->Text(), "00:00") << "frame " << frame;
  }
  EXPECT_LT(game->TimeInSeconds(), 0.0f);
  scene->Frame(0.2f);
  EXPECT_FALSE(game->isStart);
  EXPECT_EQ(gyro->disableRequests, 1);
  // Further frames after the end must not run the game-over steps again, which a second disable
  // request would reveal.
  Frames(5, 0.2f);
  EXPECT_EQ(gyro->disableRequests, 1);
}

// The frame that ends the game still updates the timer label, the vision meter and the arrow, so
// none of them is left a frame behind.
TEST_F(RoyalGameTest, GameOverFrameStillFinishesItsStep) {
  Build(3, [&] { game->timeToGameOver = 0.25f; });
  Step({20, 0, 0});
  scene->Frame(0.25f);
  game->Open(0);
  player->GetTransform().SetPosition({0, 0, 0});
  game->BtnVision();
  ASSERT_TRUE(arrow->ActiveSelf());
  scene->Frame(0.25f);  // reaches 0; the game goes on
  ASSERT_TRUE(game->isStart);
  // The label and the arrow are deliberately put wrong, so the checks below pass only if the
  // ending frame writes both again.
  game->timerLabel->SetText("stale");
  arrow->GetTransform().SetRotation(Quaternion::Identity());
  float vision = game->curVisionTime;

  scene->Frame(0.25f);
  EXPECT_FALSE(game->isStart);
  EXPECT_EQ(game->timerLabel->Text(), "00:00");
  EXPECT_FLOAT_EQ(game->curVisionTime, vision - 0.25f);
  EXPECT_FLOAT_EQ(game->visionUI->FillAmount(), 1 - game->curVisionTime / game->maxVisionTime);
  // The footstep lies along +x from the player. A dot product above 0.999 allows the arrow to be
  // off by less than about 2.6 degrees.
  EXPECT_GT(Vector3::Dot(arrow->GetTransform().Forward(), Vector3{1, 0, 0}), 0.999f);
}

// With 0 or less on the clock there is no extra frame as in a normal countdown: the first frame
// after Open already finds no time left.
TEST_F(RoyalGameTest, NoTimeLeftEndsOnTheFirstRunningFrame) {
  for (float length : {0.0f, -3.0f}) {
    Build(3, [&] { game->timeToGameOver = length; });
    scene->Frame(0.1f);
    game->Open(1);
    scene->Frame(0.1f);
    EXPECT_FALSE(game->isStart) << length;
    EXPECT_TRUE(endScreen->ActiveSelf()) << length;
  }
}

struct TimerCase {
  float seconds;
  const char* label;
  friend void PrintTo(const TimerCase& c, std::ostream* os) { *os << c.label; }
};

class TimerLabel : public GameFixture, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(TimerLabel, ShowsMinutesAndSecondsWithTwoDigits) {
  Build(3, [&] { game->timeToGameOver = GetParam().seconds; });
  // Frames of zero length run the updates without taking anything off the countdown, so the label
  // shows the configured time itself.
  scene->Frame(0);
  game->Open(0);
  scene->Frame(0);
  EXPECT_EQ(game->timerLabel->Text(), GetParam().label);
}

// Seconds are cut toward zero and then split, and the sign stays on both parts: -65.5 becomes -65,
// which is -1 minute and -5 seconds, "-01:-05". In the same way -0.5 becomes plain 0. Minutes do
// not roll over into hours, so 6000 s reads "100:00".
INSTANTIATE_TEST_SUITE_P(Countdown, TimerLabel,
                         ::testing::Values(TimerCase{125.7f, "02:05"}, TimerCase{0.9f, "00:00"},
                                           TimerCase{59.99f, "00:59"}, TimerCase{6000.0f, "100:00"},
                                           TimerCase{-65.5f, "-01:-05"}, TimerCase{-0.5f, "00:00"},
                                           TimerCase{-60.5f, "-01:00"}));

// A pickup is worth 50, so two give the 100 that must turn up in the score, the record, the
// credits and the wallet label.
TEST_F(RoyalGameTest, GameOverWritesResultsSavesCreditsAndHidesTheLevel) {
  Build(3, [&] { game->timeToGameOver = 1; });
  scene->Frame(0.1f);
  select->Load3d();
  game->IncraseCountPickUpItems();
  game->IncraseCountPickUpItems();
  EXPECT_EQ(game->scoreUI->Text(), "100");
  // 1.2 s in all: enough to use up the one second and to run the later frame on which the game
  // ends.
  Frames(12, 0.1f);
  EXPECT_FALSE(game->isStart);
  EXPECT_EQ(game->endScoreUI->Text(), "Your Time: 00:00");
  EXPECT_EQ(game->endScoreUI2->Text(), "You Earn: 100");
  EXPECT_EQ(prefs->GetInt("BestScore", -1), 100);
  EXPECT_EQ(prefs->GetInt("shopcurrency", -1), 100);
  EXPECT_EQ(wallet->currencyLabel->Text(), "100");
  EXPECT_TRUE(endScreen->ActiveSelf());
  EXPECT_FALSE(gameScreen->ActiveSelf());
  EXPECT_FALSE(player->ActiveSelf());
  EXPECT_FALSE(scene3D->ActiveSelf());
  EXPECT_EQ(gyro->setRequests, 1);
  EXPECT_EQ(gyro->disableRequests, 1);
}

// The record, wallet, gyroscope, selection and path components are destroyed before the game
// starts, so game over has to cope with each of them being absent. Nothing is stored, as the
// components that would do it are gone.
TEST_F(RoyalGameTest, GameOverWithoutTheOtherControllersStillEnds) {
  Build(3, [&] { game->timeToGameOver = 0.2f; });
  for (Component* c : std::vector<Component*>{best, wallet, gyro, select, path}) scene->Destroy(*c);
  scene->Frame(0.1f);
  ASSERT_EQ(BestScore::Instance.Get(), nullptr);
  game->Open(0);
  Frames(4, 0.1f);
  EXPECT_FALSE(game->isStart);
  EXPECT_EQ(game->endScoreUI2->Text(), "You Earn: 0");
  EXPECT_FALSE(prefs->HasKey("BestScore"));
  EXPECT_FALSE(prefs->HasKey("shopcurrency"));
}

// The first game earns 50 and the second 100, so the stored credits must be 150. Keeping the old
// pickup count, or crediting the first game twice, would give 200.
TEST_F(RoyalGameTest, OpenAfterGameOverStartsAFreshGameThatIsCreditedOnce) {
  Build(3, [&] { game->timeToGameOver = 1; });
  scene->Frame(0.1f);
  game->Open(0);
  game->IncraseCountPickUpItems();
  Frames(12, 0.1f);
  ASSERT_FALSE(game->isStart);
  ASSERT_EQ(prefs->GetInt("shopcurrency"), 50);

  game->Open(2);
  EXPECT_EQ(game->scoreUI->Text(), "0");
  // No frame has run since Open, so Open itself resets the score and timer labels.
  EXPECT_EQ(game->timerLabel->Text(), "00:01");
  scene->Frame(0.1f);
  EXPECT_TRUE(game->isStart);
  EXPECT_EQ(game->countPickUpItems, 0);
  game->IncraseCountPickUpItems();
  game->IncraseCountPickUpItems();
  Frames(12, 0.1f);
  EXPECT_FALSE(game->isStart);
  EXPECT_EQ(prefs->GetInt("shopcurrency"), 150);
  EXPECT_EQ(game->endScoreUI2->Text(), "You Earn: 100");
}

// A save is compared with the record as last read, so the record has to be read again for each new
// game. Otherwise the second game's 100 would be measured against the empty start and replace 200.
TEST_F(RoyalGameTest, AFreshGameInTheSameSceneKeepsTheBetterRecord) {
  Build(3, [&] { game->timeToGameOver = 1; });
  scene->Frame(0.1f);
  for (int finds : {4, 2, 5}) {
    game->Open(0);
    for (int i = 0; i < finds; ++i) game->IncraseCountPickUpItems();
    Frames(12, 0.1f);
    ASSERT_FALSE(game->isStart);
  }
  // 200, then 100 (not a record), then 250.
  EXPECT_EQ(prefs->GetInt("BestScore"), 250);
  EXPECT_EQ(best->bestScoreLabel->Text(), "200");  // shown when the third game began
  // Credits add up whether or not a game set a record: 200 + 100 + 250.
  EXPECT_EQ(prefs->GetInt("shopcurrency"), 550);
}

// Closing pauses the game without ending it. Four frames of 0.5 s take 10 down to 8, ten more
// while closed change nothing, and after reopening the next frame gives 7.5 with the score still
// 50.
TEST_F(RoyalGameTest, CloseThenOpenResumesTheSameGame) {
  Build(3, [&] { game->timeToGameOver = 10; });
  scene->Frame(0.5f);
  select->Load3d();
  game->IncraseCountPickUpItems();
  Frames(4, 0.5f);
  select->Close();
  EXPECT_EQ(scene->GetTime().timeScale, 0.0f);
  EXPECT_TRUE(selectScreen->ActiveSelf());
  Frames(10, 0.5f);
  EXPECT_FLOAT_EQ(game->TimeInSeconds(), 8.0f);
  select->Load3d();
  EXPECT_EQ(scene->GetTime().timeScale, 1.0f);
  scene->Frame(0.5f);
  EXPECT_FLOAT_EQ(game->TimeInSeconds(), 7.5f);
  EXPECT_EQ(game->CurrentScore(), 50);
}

// An index has to exist in both lists. The cases leave it out of both, of visionTimes, of
// levelItems, and finally go below 0.
TEST_F(RoyalGameTest, OpenOfALevelWithoutEntriesIsRefusedWithAnError) {
  struct Case {
    int levelItems, visionTimes, index;
  };
  for (Case c : {Case{2, 2, 2}, Case{3, 2, 2}, Case{2, 3, 2}, Case{2, 2, -1}}) {
    // Takes away lines captured so far, so that an error from the previous case cannot satisfy the
    // check for this one.
    Log::TakeCaptured();
    Build(3, [&] {
      game->levelItems.resize(static_cast<std::size_t>(c.levelItems));
      game->visionTimes.resize(static_cast<std::size_t>(c.visionTimes));
    });
    game->Open(c.index);
    EXPECT_FALSE(game->isStart) << c.levelItems << " " << c.visionTimes << " " << c.index;
    EXPECT_FALSE(scene3D->ActiveSelf());
    EXPECT_TRUE(Logged(LogLevel::Error, "no level " + std::to_string(c.index)));
  }
}

TEST_F(RoyalGameTest, VisionNeedsAnExactlyFullMeterAndRunsItDown) {
  Build(3, [&] { game->recoveryVisionSpeed = 0.5f; });
  scene->Frame(0.25f);
  game->Open(0);  // 3 seconds of vision
  game->BtnVision();
  ASSERT_TRUE(game->isVisionEnable);
  EXPECT_TRUE(stepsParent->ActiveSelf());
  EXPECT_TRUE(effect->ActiveSelf());
  // Three seconds at 0.25 s a frame last 12 frames, so vision is still on after 11.
  for (int frame = 1; frame <= 11; ++frame) {
    scene->Frame(0.25f);
    EXPECT_TRUE(game->isVisionEnable) << "frame " << frame;
  }
  scene->Frame(0.25f);
  EXPECT_FALSE(game->isVisionEnable);
  EXPECT_FALSE(stepsParent->ActiveSelf());
  // The sprite shows the part used up: 1 for an empty meter, 0 for a full one.
  EXPECT_FLOAT_EQ(game->visionUI->FillAmount(), 1.0f);
  scene->Frame(0.25f);
  // Refilling starts on the frame after vision ends and adds 0.25 * 0.5 = 0.125.
  EXPECT_FLOAT_EQ(game->curVisionTime, 0.125f);

  // A moment before full: refused.
  Frames(22, 0.25f);
  // 23 refill frames have given 2.875 of 3; the 24th fills the meter.
  ASSERT_LT(game->curVisionTime, game->maxVisionTime);
  game->BtnVision();
  EXPECT_FALSE(game->isVisionEnable);
  scene->Frame(0.25f);
  EXPECT_EQ(game->curVisionTime, game->maxVisionTime);
  EXPECT_FLOAT_EQ(game->visionUI->FillAmount(), 0.0f);
  game->BtnVision();
  EXPECT_TRUE(game->isVisionEnable);
  game->BtnVision();  // while on: nothing changes
  EXPECT_TRUE(game->isVisionEnable);
}

struct ArrowCase {
  const char* name;
  std::vector<Vector3> steps;
  int expected;  // index of the footstep the arrow points at, -1 for no arrow
  friend void PrintTo(const ArrowCase& c, std::ostream* os) { *os << c.name; }
};

class Arrow : public GameFixture, public ::testing::WithParamInterface<ArrowCase> {};

// A footstep is near when its squared distance is below 255: 15.9 squared is 252.81, near, while
// 16 squared is 256, not near. One near footstep anywhere in the trail keeps the arrow off.
TEST_P(Arrow, PointsAtTheNearestFootstepOnlyWhileThePlayerIsFarFromAll) {
  Build();
  std::vector<SceneObject*> steps;
  for (Vector3 p : GetParam().steps) steps.push_back(&Step(p));
  scene->Frame(0.1f);
  game->Open(0);
  // With the player at the origin, a footstep's coordinates give its distance directly.
  player->GetTransform().SetPosition({0, 0, 0});
  game->BtnVision();
  ASSERT_TRUE(game->isVisionEnable);
  EXPECT_TRUE(stepsParent->ActiveSelf());
  EXPECT_TRUE(effect->ActiveSelf());
  EXPECT_EQ(arrow->ActiveSelf(), GetParam().expected >= 0);
  scene->Frame(0.1f);
  if (GetParam().expected >= 0) {
    // The direction is taken from the arrow's own position, which need not be the player's.
    Vector3 toStep = (steps[GetParam().expected]->GetTransform().Position() - arrow->GetTransform().Position()).Normalized();
    EXPECT_GT(Vector3::Dot(arrow->GetTransform().Forward(), toStep), 0.999f);
  } else {
    EXPECT_FALSE(arrow->ActiveSelf());
  }
}

// In the tie, both footsteps are 20 units away and the one at index 1 wins, so a later footstep
// has to be strictly nearer to take over. The near footstep at the end of its trail shows that the
// search cannot stop at the first far one.
INSTANTIATE_TEST_SUITE_P(
    Footsteps, Arrow,
    ::testing::Values(ArrowCase{"NoTrail", {}, -1},
                      ArrowCase{"NearOneFootstep", {{0, 0, 30}, {0, 0, 15.9f}}, -1},
                      ArrowCase{"NearFootstepLaterInTheTrail", {{0, 0, 40}, {0, 0, 30}, {15.9f, 0, 0}}, -1},
                      ArrowCase{"SixteenUnitsAway", {{0, 0, 30}, {0, 0, 16}, {0, 0, 20}}, 1},
                      // sqrt(255) squares back to exactly 255 in floats, which is not near.
                      ArrowCase{"ExactlyAtTheLimit", {{0, 0, 30}, {std::sqrt(255.0f), 0, 0}}, 1},
                      ArrowCase{"TieTakesTheEarlierFootstep", {{0, 0, 40}, {20, 0, 0}, {0, 0, 20}}, 1},
                      ArrowCase{"TooFarCountsAsNone", {{0, 0, 1000}}, -1}),
    [](const auto& info) { return info.param.name; });

// The destroyed footstep was the whole trail, so nothing is left to point at. The arrow goes off
// on the next frame, while vision itself keeps running.
TEST_F(RoyalGameTest, ArrowSwitchesOffWhenItsFootstepIsDestroyed) {
  Build();
  SceneObject& step = Step({0, 0, 20});
  scene->Frame(0.1f);
  game->Open(0);
  player->GetTransform().SetPosition({0, 0, 0});
  game->BtnVision();
  ASSERT_TRUE(arrow->ActiveSelf());
  scene->Destroy(step);
  scene->Frame(0.1f);
  EXPECT_FALSE(arrow->ActiveSelf());
  EXPECT_TRUE(game->isVisionEnable);
}

}  // namespace
}  // namespace seeker::testing
