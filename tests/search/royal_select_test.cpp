/*
 * Drives a RoyalSelect built by the fixture through its carousel, screen and level-opening
 * operations, and reads the outcome from active flags, indices and the time scale. The tests call
 * Build first, as the fixture's pointers are null until then, and call the operations directly
 * instead of pressing buttons. Tests that open a level from a filled carousel step one frame
 * before, so that the start-up switching of screens is over and cannot mask what the operation
 * did.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "support/game_fixture.h"

namespace seeker::testing {
namespace {

class RoyalSelectTest : public GameFixture {
 protected:
  // One flag per preview in carousel order, so a single comparison checks both which preview is
  // shown and how many there are.
  std::vector<bool> Shown() const {
    std::vector<bool> shown;
    for (const auto& item : select->items) shown.push_back(item->ActiveSelf());
    return shown;
  }
};

TEST_F(RoyalSelectTest, BeforeTheFirstFrameShowsTheSelectionWithTheFirstLevel) {
  Build();
  // Build leaves help and the game screen inactive; they are switched on here so that finding them
  // off below proves the start-up hid them. The joystick needs no such line, as Build creates it
  // active.
  help->SetActive(true);
  gameScreen->SetActive(true);
  scene->Frame(0.1f);
  EXPECT_EQ(select->maxIndex, 2);
  EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
  EXPECT_TRUE(selectScreen->ActiveSelf());
  EXPECT_FALSE(help->ActiveSelf());
  EXPECT_FALSE(gameScreen->ActiveSelf());
  EXPECT_FALSE(joystick->ActiveSelf());
}

TEST_F(RoyalSelectTest, CarouselWrapsAroundAtBothEnds) {
  Build();
  // From index 0 a step left wraps to 2, the last of three, and prevIndex keeps the 0 just left.
  select->SwitchLeft();
  EXPECT_EQ(select->levelIndex, 2);
  EXPECT_EQ(select->prevIndex, 0);
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));
  select->SwitchRight();
  EXPECT_EQ(select->levelIndex, 0);
  EXPECT_EQ(select->prevIndex, 2);
  // Two more steps go 0, 1, 2 and reach the last level without wrapping.
  select->SwitchRight();
  select->SwitchRight();
  EXPECT_EQ(select->levelIndex, 2);
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));
}

TEST_F(RoyalSelectTest, OneLevelKeepsItsPreviewShownAndEmptyCarouselIsInert) {
  Build(1);
  // With one level the old and the new index are both 0, so hiding the old preview after showing
  // the new one would leave nothing on screen.
  select->SwitchLeft();
  select->SwitchRight();
  EXPECT_EQ(select->levelIndex, 0);
  EXPECT_EQ(Shown(), (std::vector<bool>{true}));

  // A second Build replaces the scene and all the pointers. With no levels maxIndex is 0 - 1 = -1,
  // so no index is valid and the calls must not reach into the empty lists.
  Build(0);
  EXPECT_EQ(select->maxIndex, -1);
  select->SwitchLeft();
  select->SwitchRight();
  select->Load3d();
  EXPECT_EQ(select->levelIndex, 0);
  EXPECT_FALSE(game->isStart);
}

// Flags after each screen operation, from a start with every container shown:
// help, select, game, endGame, scanner, joystick.
struct ScreenCase {
  const char* name;
  void (RoyalSelect::*operation)();
  std::array<bool, 6> after;
  // GoogleTest finds this friend by argument lookup and prints the case's name in place of its raw
  // bytes.
  friend void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }
};

class Screens : public GameFixture, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(Screens, SetTheirContainersAndLeaveTheRest) {
  Build();
  // With everything shown at the start, a false afterwards means the operation hid that container;
  // a true means it showed it or left it alone.
  for (SceneObject* o : {help, selectScreen, gameScreen, endScreen, scannerScreen, joystick}) o->SetActive(true);
  std::invoke(GetParam().operation, *select);
  std::array<bool, 6> flags{help->ActiveSelf(),     selectScreen->ActiveSelf(),  gameScreen->ActiveSelf(),
                            endScreen->ActiveSelf(), scannerScreen->ActiveSelf(), joystick->ActiveSelf()};
  EXPECT_EQ(flags, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, Screens,
    ::testing::Values(ScreenCase{"ShowSelect", &RoyalSelect::ShowSelect, {false, true, false, true, true, true}},
                      ScreenCase{"CloseSelect", &RoyalSelect::CloseSelect, {false, false, true, true, true, true}},
                      ScreenCase{"ShowHelp", &RoyalSelect::ShowHelp, {true, false, false, true, true, true}},
                      ScreenCase{"CloseHelp", &RoyalSelect::CloseHelp, {false, true, true, true, true, true}},
                      ScreenCase{"CloseHelp2", &RoyalSelect::CloseHelp2, {false, true, true, true, true, true}},
                      ScreenCase{"ShowGameOver", &RoyalSelect::ShowGameOver, {false, true, false, true, true, false}},
                      ScreenCase{"JoyStickOff", &RoyalSelect::JoyStickOff, {true, true, true, true, true, false}}),
    [](const auto& info) { return info.param.name; });

TEST_F(RoyalSelectTest, Load3dOpensTheShownLevelAndHidesTheCurrency) {
  Build();
  scene->Frame(0.1f);
  // Moves to index 1, so that a level opened by default at 0 would fail the checks below.
  select->SwitchRight();
  select->Load3d();
  EXPECT_TRUE(game->isStart);
  EXPECT_EQ(game->itemIndex, 1);
  EXPECT_TRUE(scene3D->ActiveSelf());
  EXPECT_TRUE(player->ActiveSelf());
  EXPECT_TRUE(game->levelItems[1]->ActiveSelf());
  EXPECT_FALSE(currencyDisplay->ActiveSelf());
  EXPECT_TRUE(selectScreen->ActiveSelf());  // the buttons switch the screens that follow
}

TEST_F(RoyalSelectTest, Load2dHandsTheShownLevelToTheScanner) {
  Build();
  scene->Frame(0.1f);
  select->SwitchRight();
  // Puts the 3D side on, as after a 3D game, since Build leaves it off and the checks below would
  // otherwise pass without Load2d doing anything.
  player->SetActive(true);
  scene3D->SetActive(true);
  help->SetActive(true);
  select->Load2d();
  EXPECT_FALSE(selectScreen->ActiveSelf());
  EXPECT_FALSE(help->ActiveSelf());
  EXPECT_TRUE(scannerScreen->ActiveSelf());
  EXPECT_FALSE(player->ActiveSelf());
  EXPECT_FALSE(scene3D->ActiveSelf());
  EXPECT_EQ(scanner->loadedLevel, 1);
}

TEST_F(RoyalSelectTest, CloseReturnsToTheSameLevelAndPausesTime) {
  Build();
  scene->Frame(0.1f);
  // Wraps to 2, so a Close that reset the carousel to 0 would show.
  select->SwitchLeft();
  select->Load3d();
  select->CloseHelp();
  endScreen->SetActive(true);
  select->Close();
  EXPECT_TRUE(selectScreen->ActiveSelf());
  EXPECT_FALSE(gameScreen->ActiveSelf());
  EXPECT_TRUE(endScreen->ActiveSelf());
  EXPECT_FALSE(currencyDisplay->ActiveSelf());
  EXPECT_EQ(select->levelIndex, 2);
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));
  EXPECT_FALSE(game->isStart);
  EXPECT_EQ(scene->GetTime().timeScale, 0.0f);
  // Opening a level again has to undo the time scale of 0 that Close set, or the next game would
  // start paused.
  select->Load3d();
  EXPECT_EQ(scene->GetTime().timeScale, 1.0f);
}

}  // namespace
}  // namespace seeker::testing
