// The scanner on the shipped level: the gauge step that no component runs, the
// gauge's rounding, and the checks the level loader makes of its configuration.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/lib/registry.h"
#include "audio/audio_players.h"
#include "core/kernel/log.h"
#include "economy/rewarded_video_controller.h"
#include "host/level_loader.h"
#include "host/world.h"
#include "scanner/game2d.h"

namespace seeker::testing {
namespace {

// Built from the SEEKER_SOURCE_DIR macro, so the level is found whatever directory the tests are
// started from.
std::filesystem::path Spine() { return std::filesystem::path(SEEKER_SOURCE_DIR) / "levels" / "spine.json"; }

// 0.25 and 0.75 are exact in binary, so 2.5 and 7.5 tenths are true ties and go to the even
// neighbours, 2 and 8. Rounding halves upward would give 0.3 for the first case. 849 and 851 lie
// just either side of 8.5 tenths and part to 0.8 and 0.9.
TEST(RoundToTenth, TiesGoToEvenAndTheSinglePrecisionRatioDecides) {
  struct Case {
    float value;
    float rounded;
  };
  for (Case c : {Case{250, 0.2f}, Case{750, 0.8f}, Case{650, 0.6f}, Case{1000, 1.0f}, Case{0, 0}, Case{849, 0.8f},
                 Case{851, 0.9f}}) {
    // The comparison is exact: the result has to be the same float as the literal, not merely
    // close to it.
    EXPECT_EQ(RoundToTenth(c.value / 1000.0f), c.rounded) << c.value;
  }
}

// Runs the shipped level with the scanner opened on level 1. The gauge moves only through
// GaugeFrame; tests that call world->Frame directly leave it where it stands.
class Gauge : public ::testing::Test {
 protected:
  void SetUp() override {
    // Capture starts before the world is built, so lines logged while the level loads are kept
    // too.
    Log::StartCapture();
    WorldOptions options;
    options.dataRoot = SEEKER_SOURCE_DIR;
    world = std::make_unique<World>(GameRegistry(), options);
    world->LoadLevel(Spine());
    world->Frame(kStep);
    scanner = Game2d::Instance.Get();
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use scanner
    // without checking it again.
    ASSERT_NE(scanner, nullptr);
    scanner->LoadLevel(1);
  }
  void TearDown() override {
    // The world goes first, so whatever its teardown logs still falls inside the capture. From
    // here on scanner dangles.
    world.reset();
    Log::StopCapture();
  }
  // The target is reached by its field name through the type's reflection data. Renaming the field
  // breaks these helpers at run time, not at compile time.
  void SetTarget(int target) { scanner->GetType().FindField("newValue")->set(*scanner, Value(target)); }
  int Target() const {
    // Integer fields come back as 64-bit values, hence the cast down to int.
    return static_cast<int>(*scanner->GetType().FindField("newValue")->get(*scanner).As<std::int64_t>());
  }
  /// One frame with the gauge step run in it, as a component of our own would run it.
  void GaugeFrame() {
    world->Frame(kStep);
    scanner->ItemDetecting();
  }

  static constexpr float kStep = 0.05f;  // 10 gauge units a frame at 200 per second
  std::unique_ptr<World> world;
  // Not owned: it points into the scene held by world.
  Game2d* scanner = nullptr;
};

// Follows one full swing: up at 10 units a frame, down at 20, then up again toward a newly drawn
// target.
TEST_F(Gauge, ATargetBelowTheThresholdTurnsBackWithoutAnAppearance) {
  SetTarget(799);
  // 80 frames of 10 units would reach 800, so the gauge has to stop at its target of 799, one
  // short of the threshold where an item appears.
  for (int i = 0; i < 80; ++i) GaugeFrame();
  EXPECT_FLOAT_EQ(scanner->CurrentValue(), 799);
  EXPECT_FALSE(scanner->itemAppear);
  GaugeFrame();
  EXPECT_FLOAT_EQ(scanner->CurrentValue(), 779) << "falling at twice the speed";
  // 779 of 1000 is 0.779, which rounds to 0.8; the radar sprite is filled with the rounded value,
  // not the raw one.
  EXPECT_FLOAT_EQ(scanner->RoundedValue(), 0.8f);
  EXPECT_FLOAT_EQ(scanner->valueRadarSprite->FillAmount(), 0.8f);
  for (int i = 0; i < 39; ++i) GaugeFrame();  // 779 - 39 * 20 < 0
  EXPECT_FLOAT_EQ(scanner->CurrentValue(), 0);
  EXPECT_FALSE(scanner->itemAppear);
  // A new target is drawn once the gauge is back at 0, from the half-open range 0 to 1000.
  EXPECT_GE(Target(), 0);
  EXPECT_LT(Target(), 1000);
  GaugeFrame();
  EXPECT_FLOAT_EQ(scanner->CurrentValue(), 10) << "rising again toward the new target";
}

TEST_F(Gauge, ATargetAboveTheThresholdShowsAnItemAtTheThresholdAndStandsFull) {
  // The balance is read beforehand, so the check below is on the gain of 100 and not on the total.
  const int coins = RewardedVideoController::Instance->currency;
  SetTarget(900);
  // 79 frames of 10 units bring the gauge to 790, still under the threshold.
  for (int i = 0; i < 79; ++i) GaugeFrame();
  EXPECT_FALSE(scanner->itemAppear);
  GaugeFrame();  // reaches 800
  EXPECT_TRUE(scanner->itemAppear);
  EXPECT_EQ(RewardedVideoController::Instance->currency, coins + 100);
  EXPECT_FLOAT_EQ(scanner->CurrentValue(), 1000) << "full scale while the item shows";
  EXPECT_FLOAT_EQ(scanner->RoundedValue(), 1.0f);
  // The pitch was set at the appearance, from the gauge before it stood full.
  EXPECT_FLOAT_EQ(AudioPlayer2::Instance->loopSoundSource->Pitch(), 0.8f * 2 + 1);
  GaugeFrame();
  EXPECT_FLOAT_EQ(scanner->CurrentValue(), 1000) << "falls, but stands full again while the item shows";
}

// Cooldowns are counted down in frames of 1/8 s, which land on zero exactly: the
// button opens on the frame its cooldown reaches 0, not one later.
TEST_F(Gauge, AButtonOpensOnTheFrameItsCooldownReachesZero) {
  SetTarget(0);
  ASSERT_FALSE(scanner->buttonsUI.empty());
  Button* button = scanner->buttonsUI[0].Get();
  ASSERT_NE(button, nullptr);
  // With 0.5 s left, frames of 0.125 s leave 0.375, 0.25 and 0.125, where the button stays shut,
  // and the fourth leaves exactly 0.
  scanner->timersEffects[0] = 0.5f;
  scanner->curTimersEffects[0] = 0.5f;
  for (int i = 0; i < 3; ++i) {
    world->Frame(0.125f);
    EXPECT_FALSE(button->Interactable()) << i;
  }
  world->Frame(0.125f);
  EXPECT_EQ(scanner->curTimersEffects[0], 0);
  EXPECT_TRUE(button->Interactable());
}

// The level number is the index into the background lists: SetUp opened level 1, so entry 1 shows
// at first. The inverse picture stays hidden and the game stays started across the swap.
TEST_F(Gauge, LoadingAnotherLevelSwapsOnlyTheBackgrounds) {
  ASSERT_TRUE(scanner->backgrounds[1]->ActiveSelf());
  scanner->LoadLevel(2);
  EXPECT_FALSE(scanner->backgrounds[1]->ActiveSelf());
  EXPECT_TRUE(scanner->backgrounds[2]->ActiveSelf());
  EXPECT_FALSE(scanner->backgroundsInverse[2]->ActiveSelf());
  EXPECT_TRUE(scanner->gameStarted);
  // A level the carousel cannot pass is refused with a line, not a crash.
  scanner->LoadLevel(3);
  // The refused call leaves the earlier level's background showing.
  EXPECT_TRUE(scanner->backgrounds[2]->ActiveSelf());
  bool logged = false;
  // Comparing with 0 asks for a line that begins with this text, not one that merely contains it.
  for (const auto& l : Log::TakeCaptured()) logged |= l.text.find("Game2d: no background for level 3") == 0;
  EXPECT_TRUE(logged);
}

// x is a whole number from -500 to 499 and y from -100 to 199, so the upper bounds 500 and 200 are
// never drawn. The scale runs from 0.65 to 1.0; about 11 of 4000 even draws should fall within
// 0.001 of each end, which is what the last scale checks rely on.
TEST_F(Gauge, RandomPlacesStayInsideTheirHalfOpenRangesAndScalesReachBothEnds) {
  // The starting extremes lie outside the expected ranges, so the first draw replaces each of
  // them.
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f, minS = 9, maxS = 0;
  for (int i = 0; i < 4000; ++i) {
    scanner->BtnEffect3();
    world->Frame(kStep);  // lets the item sounds end, as they do between presses
    SceneObject* item = scanner->activeItem.Get();
    ASSERT_NE(item, nullptr);
    // The tween's end point is read rather than the item's present position, so the animation need
    // not finish.
    Vector3 p = item->GetComponent<TweenPosition>()->to;
    float s = item->GetComponent<TweenScale>()->to.x;
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    minS = std::min(minS, s), maxS = std::max(maxS, s);
  }
  EXPECT_EQ(minX, -500);
  EXPECT_EQ(maxX, 499);
  EXPECT_EQ(minY, -100);
  EXPECT_EQ(maxY, 199);
  EXPECT_GE(minS, 0.65f);
  EXPECT_LE(maxS, 1.0f);
  EXPECT_LT(minS, 0.651f);
  EXPECT_GT(maxS, 0.999f);
  EXPECT_EQ(RewardedVideoController::Instance->currency, 4000 * 100) << "each appearance pays 100";
}

TEST_F(Gauge, SetPositionMovesTheShownItemToTheThumpOverASecond) {
  world->GetScene().FindPath("Canvas/Scanner")->SetActive(true);  // the screen shows: its tweeners run
  scanner->BtnEffect2();
  world->Frame(kStep);
  SceneObject* item = scanner->activeItem.Get();
  ASSERT_NE(item, nullptr);
  const Vector3 start = item->GetTransform().LocalPosition();
  scanner->SetPosition();
  auto* tween = item->GetComponent<TweenPosition>();
  // The tween starts from where the item stands, with z set to 0.
  EXPECT_EQ(tween->from, (Vector3{start.x, start.y, 0}));
  EXPECT_EQ(tween->to, (Vector3{0, 300, 0}));
  EXPECT_FLOAT_EQ(tween->duration, 1);
  for (int i = 0; i < 10; ++i) world->Frame(kStep);  // half a second
  const Vector3 now = item->GetTransform().LocalPosition();
  // After 10 frames of 0.05 s the one-second move is half done. An item that started at (100, 50)
  // would now be at (50, 175).
  EXPECT_NEAR(now.x, start.x / 2, 1e-3f);
  EXPECT_NEAR(now.y, (start.y + 300) / 2, 1e-3f);
}

// One level carries three separate mistakes: Item has no tweens, B3 has no FillSprite, and
// timersEffects has two entries for three buttons. They must be reported together from a single
// load.
TEST(Game2dChecks, TheLoaderRefusesAScannerThatWouldCrash) {
  Log::StartCapture();
  std::string level = R"({"objects": [
    {"name": "Game", "components": [{"type": "Game2d", "fields": {
      "gameItems": ["Item"], "backgrounds": ["Bg"], "backgroundsInverse": ["Bg"],
      "effect_1": "Bg", "effect_2": "Bg", "skanerSound": "Bg:AudioSource", "valueRadarSprite": "B1:FillSprite",
      "buttonsUI": ["B1:Button", "B2:Button", "B3:Button"], "timersEffects": [1, 1], "curTimersEffects": [0, 0, 0]}}]},
    {"name": "Item"},
    {"name": "Bg", "components": [{"type": "AudioSource"}]},
    {"name": "B1", "components": [{"type": "Button"}, {"type": "FillSprite"}]},
    {"name": "B2", "components": [{"type": "Button"}, {"type": "FillSprite"}]},
    {"name": "B3", "components": [{"type": "Button"}]}
  ]})";
  Host host;
  Scene scene(host);
  try {
    LoadLevelText(scene, GameRegistry(), nullptr, level, "game2d_checks.json");
    // A non-fatal failure, so the capture is still stopped at the end of the test.
    ADD_FAILURE() << "the level loaded";
  } catch (const LevelError& e) {
    std::string all;
    // The problems are joined into one text, so the checks do not depend on their order.
    for (const auto& p : e.Problems()) all += p.ToString() + "\n";
    EXPECT_NE(all.find("needs a TweenPosition and a TweenScale"), std::string::npos) << all;
    EXPECT_NE(all.find("B3) has no FillSprite"), std::string::npos) << all;
    EXPECT_NE(all.find("timersEffects: has 2 entries but 3 buttons"), std::string::npos) << all;
  }
  Log::StopCapture();
}

}  // namespace
}  // namespace seeker::testing
