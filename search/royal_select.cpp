/*
 * Steps through a ring of level previews and switches the screens around a game by turning scene
 * objects on and off. OnCreate publishes the instance and derives maxIndex from items; the Switch
 * methods then move levelIndex, which Load3d and Load2d pass on to RoyalGame and Game2d. Those
 * controllers are looked up through their Instance slots at the moment of the call, and a step
 * whose controller is absent is skipped. The current screen is not recorded, so a Show or Close
 * method sets just the containers it names and leaves the others as they were.
 */
#include "search/royal_select.h"

#include "scanner/game2d.h"
#include "search/royal_game.h"

namespace seeker {

const ComponentType& RoyalSelect::StaticType() {
  static const ComponentType type = ComponentType::Builder<RoyalSelect>("RoyalSelect")
                                        .Field("helpContainer", &RoyalSelect::helpContainer)
                                        .Field("selectContainer", &RoyalSelect::selectContainer)
                                        .Field("gameContainer", &RoyalSelect::gameContainer)
                                        .Field("endGameContainer", &RoyalSelect::endGameContainer)
                                        .Field("gameContainer2d", &RoyalSelect::gameContainer2d)
                                        .Field("JoyStick", &RoyalSelect::JoyStick)
                                        .Field("items", &RoyalSelect::items)
                                        .Field("levelIndex", &RoyalSelect::levelIndex)
                                        .Field("maxIndex", &RoyalSelect::maxIndex)
                                        .Field("prevIndex", &RoyalSelect::prevIndex)
                                        .Field("currencyRWC", &RoyalSelect::currencyRWC)
                                        .Required("helpContainer", "selectContainer", "gameContainer",
                                                  "endGameContainer", "gameContainer2d", "JoyStick", "items",
                                                  "currencyRWC")
                                        .Validate([](const RoyalSelect& s, std::vector<std::string>& problems) {
                                          // Index 0 passes even when items is empty. With 3 items,
                                          // 0 to 2 pass, while -1 and 3 are reported. The sign is
                                          // tested first, so a negative index never reaches the
                                          // cast.
                                          if (s.levelIndex < 0 || (s.levelIndex > 0 && static_cast<std::size_t>(
                                                                                           s.levelIndex) >= s.items.size()))
                                            problems.push_back("levelIndex: " + std::to_string(s.levelIndex) +
                                                               " is not a level of items");
                                          // Every level the carousel can pass needs the scanner's backgrounds.
                                          const std::size_t levels = s.items.size();
                                          for (Component* c : s.GetScene().AllComponents()) {
                                            auto* g = dynamic_cast<Game2d*>(c);
                                            if (!g) continue;
                                            // Both lists must be at least as long as items, and
                                            // spare entries are accepted: 3 levels with 3
                                            // backgrounds but 2 inverse ones is a problem. A scene
                                            // without a Game2d adds none.
                                            if (g->backgrounds.size() < levels || g->backgroundsInverse.size() < levels)
                                              problems.push_back("items: " + std::to_string(levels) + " levels, but " +
                                                                 g->Owner().Path() + ":Game2d has " +
                                                                 std::to_string(g->backgrounds.size()) +
                                                                 " backgrounds and " +
                                                                 std::to_string(g->backgroundsInverse.size()) +
                                                                 " backgroundsInverse");
                                          }
                                        })
                                        .Operation("SwitchLeft", &RoyalSelect::SwitchLeft)
                                        .Operation("SwitchRight", &RoyalSelect::SwitchRight)
                                        .Operation("ShowSelect", &RoyalSelect::ShowSelect)
                                        .Operation("CloseSelect", &RoyalSelect::CloseSelect)
                                        .Operation("ShowHelp", &RoyalSelect::ShowHelp)
                                        .Operation("CloseHelp", &RoyalSelect::CloseHelp)
                                        .Operation("CloseHelp2", &RoyalSelect::CloseHelp2)
                                        .Operation("ShowGameOver", &RoyalSelect::ShowGameOver)
                                        .Operation("JoyStickOff", &RoyalSelect::JoyStickOff)
                                        .Operation("Load3d", &RoyalSelect::Load3d)
                                        .Operation("Load2d", &RoyalSelect::Load2d)
                                        .Operation("Close", &RoyalSelect::Close)
                                        .Build();
  return type;
}

void RoyalSelect::ShowItem(int index, bool show) {
  // Ignores an index outside items. The sign test must precede the cast, because -1 would turn
  // into a huge unsigned value.
  if (index >= 0 && static_cast<std::size_t>(index) < items.size()) SetActive(items[static_cast<std::size_t>(index)], show);
}

void RoyalSelect::OnCreate() {
  Instance.Set(this);
  // Replaces whatever value was loaded for the field; it is -1 for an empty carousel. The Switch
  // methods wrap at this number, so items must not change size afterwards without updating it.
  maxIndex = static_cast<int>(items.size()) - 1;
  if (!items.empty()) ShowItem(0, true);
}

void RoyalSelect::OnBeforeFirstFrame() {
  // ShowSelect does not touch the joystick, so it is turned off separately.
  ShowSelect();
  SetActive(JoyStick, false);
}

void RoyalSelect::SwitchLeft() {
  // An empty carousel has nothing to switch.
  if (items.empty()) return;
  // Saved before levelIndex moves, since the old preview must still be found to hide it. With 3
  // items, going left from 0 gives prevIndex 0 and levelIndex 2.
  prevIndex = levelIndex;
  levelIndex = levelIndex == 0 ? maxIndex : levelIndex - 1;
  // Hide first, then show: with a single item both indices are 0, and the reverse order would
  // leave the preview hidden.
  ShowItem(prevIndex, false);
  ShowItem(levelIndex, true);
}

void RoyalSelect::SwitchRight() {
  if (items.empty()) return;
  prevIndex = levelIndex;
  // Wraps the other way: with maxIndex 2, index 2 goes to 0 and index 1 goes to 2.
  levelIndex = levelIndex == maxIndex ? 0 : levelIndex + 1;
  ShowItem(prevIndex, false);
  ShowItem(levelIndex, true);
}

void RoyalSelect::ShowSelect() {
  SetActive(selectContainer, true);
  SetActive(helpContainer, false);
  SetActive(gameContainer, false);
}

void RoyalSelect::CloseSelect() {
  SetActive(helpContainer, false);
  SetActive(selectContainer, false);
}

void RoyalSelect::ShowHelp() {
  SetActive(helpContainer, true);
  SetActive(selectContainer, false);
  SetActive(gameContainer, false);
}

// Leaves help forwards into the game and brings the joystick in; CloseHelp2 leaves it backwards to
// the selection.
void RoyalSelect::CloseHelp() {
  SetActive(helpContainer, false);
  SetActive(gameContainer, true);
  SetActive(JoyStick, true);
}

void RoyalSelect::CloseHelp2() {
  SetActive(helpContainer, false);
  SetActive(selectContainer, true);
}

void RoyalSelect::ShowGameOver() {
  SetActive(endGameContainer, true);
  SetActive(helpContainer, false);
  SetActive(gameContainer, false);
  SetActive(JoyStick, false);
}

void RoyalSelect::JoyStickOff() { SetActive(JoyStick, false); }

void RoyalSelect::Load3d() {
  // The carousel position is the level number the game receives, so items must stay in level
  // order.
  if (RoyalGame* game = RoyalGame::Instance.Get()) game->Open(levelIndex);
  SetActive(currencyRWC, false);
}

void RoyalSelect::Load2d() {
  CloseSelect();
  SetActive(gameContainer2d, true);
  // The 3D player and scene are turned off directly, without calling RoyalGame::Close, before the
  // scanner loads its level.
  if (RoyalGame* game = RoyalGame::Instance.Get()) {
    SetActive(game->player, false);
    SetActive(game->scene3D, false);
  }
  if (Game2d* scanner = Game2d::Instance.Get()) scanner->LoadLevel(levelIndex);
}

void RoyalSelect::Close() {
  ShowSelect();
  if (RoyalGame* game = RoyalGame::Instance.Get()) game->Close();
}

}  // namespace seeker
