/*
 * Drives the scanner and the gyroscope through the level's buttons and prints how they respond.
 * Both rounds expect the selection screen, find their controllers through static Instance handles
 * and throw when one is missing. A press begins an action, a number of simulated frames lets it
 * play out, and the controllers' state is then read and printed. The scanner round leaves by its
 * Back button, while the gyroscope game runs until the game ends by itself.
 */
#include "app/lib/demo_devices.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "controls/gyro_checker.h"
#include "controls/gyro_controller.h"
#include "core/components/ui.h"
#include "core/components/widgets.h"
#include "economy/rewarded_video_controller.h"
#include "scanner/game2d.h"
#include "search/royal_game.h"
#include "search/royal_select.h"

namespace seeker {

namespace {

constexpr float kFrame = 1.0f / 30.0f;

void Frames(World& world, int n) {
  for (int i = 0; i < n; ++i) world.Frame(kFrame);
}

// Returns whether the button took the click, which lets the scanner round skip an effect that did
// not fire. A missing button is an error in the level and throws.
bool Press(World& world, std::ostream& out, const std::string& path) {
  SceneObject* o = world.GetScene().FindPath(path);
  Button* b = o ? o->GetComponent<Button>() : nullptr;
  if (!b) throw std::runtime_error("the level has no button " + path);
  bool pressed = b->Click();
  out << "  [press " << path.substr(path.rfind('/') + 1) << (pressed ? "]" : " (not available)]") << "\n";
  return pressed;
}

std::string Text(World& world, const std::string& path) {
  SceneObject* o = world.GetScene().FindPath(path);
  TextLabel* l = o ? o->GetComponent<TextLabel>() : nullptr;
  return l ? l->Text() : "";
}

// Takes the name of the active item's object, not the text of its label.
std::string LevelName() {
  RoyalSelect* select = RoyalSelect::Instance.Get();
  if (!select) return "?";
  for (const auto& item : select->items)
    if (item && item->ActiveSelf()) return item->Name();
  return "?";
}

// Where the view looks: its heading (turn about the vertical) and pitch, in degrees.
std::string Look(const Transform& view) {
  Vector3 f = view.Forward();
  float heading = Atan2(f.x, f.z) * kRad2Deg;
  // Rounding can push the y of a unit vector slightly past 1, where the arcsine has no value, so
  // it is clamped first. A forward of (0, 0, 1) gives heading 0 and pitch 0; (1, 0, 0) gives
  // heading 90.
  float pitch = Asin(std::fmax(-1.0f, std::fmin(1.0f, f.y))) * kRad2Deg;
  char text[64];
  std::snprintf(text, sizeof text, "heading %4.0f, pitch %4.0f", heading, pitch);
  return text;
}

}  // namespace

void DemoScannerRound(World& world, std::ostream& out) {
  Game2d* scanner = Game2d::Instance.Get();
  RewardedVideoController* wallet = RewardedVideoController::Instance.Get();
  if (!scanner || !wallet) throw std::runtime_error("the level has no scanner or wallet");
  out << "Scanner round in " << LevelName() << " (coins " << wallet->currency << ")\n";
  Press(world, out, "Canvas/Select/Scan");
  if (SceneObject* bg = scanner->currentBackgGround.Get())
    out << "  background: " << bg->Name() << ", radar loop playing\n";
  Frames(world, 1);
  const char* effects[] = {"Effect1Button", "Effect2Button", "Effect3Button"};
  for (int e = 0; e < 3; ++e) {
    const std::string button = std::string("Canvas/Scanner/") + effects[e];
    // Wait until the button is free: its cooldown run out and no picture showing.
    int waited = 0;
    // Waits at most 2000 frames, about 67 s. The press is tried even then, and if it is refused
    // the effect is skipped.
    while (!scanner->buttonsUI[e]->Interactable() && waited < 2000) {
      Frames(world, 1);
      ++waited;
    }
    if (waited > 0) out << "  (waited " << waited * kFrame << " s for the button)\n";
    // Read before the press, so the difference printed below covers the coins added by the press
    // and by the one frame after it.
    const int before = wallet->currency;
    if (!Press(world, out, button)) continue;
    // Taken straight after the press so that it is the picture this effect brought up. Its
    // position and scale are read one frame later.
    SceneObject* item = scanner->activeItem.Get();
    Frames(world, 1);
    if (item) {
      Vector3 p = item->GetTransform().LocalPosition();
      Vector3 s = item->GetTransform().LocalScale();
      char text[160];
      std::snprintf(text, sizeof text, "  effect %d: %s pops up at (%.0f, %.0f), scale %.2f; +%d coins (now %d)\n",
                    e + 1, item->Name().c_str(), p.x, p.y, s.x, wallet->currency - before, wallet->currency);
      out << text;
    }
    // The alternative background is looked for only after the third effect, e == 2.
    if (e == 2 && scanner->currentBackGroundInverse && scanner->currentBackGroundInverse->ActiveSelf())
      out << "  the scanner's view shows the level's alternative background\n";
    out << "  buttons disabled while it shows: "
        << (!scanner->buttonsUI[0]->Interactable() && !scanner->buttonsUI[1]->Interactable() &&
                    !scanner->buttonsUI[2]->Interactable()
                ? "yes"
                : "no")
        << "\n";
  }
  while (scanner->itemAppear) Frames(world, 1);
  out << "  the last picture goes; cooldown fill of the three buttons: ";
  for (int e = 0; e < 3; ++e) {
    // The fill sits on the button's own object, and a button without one prints 0.00. The values
    // are read once the last picture has gone, so they show cooldowns that outlast it.
    auto* fill = scanner->buttonsUI[e]->Owner().GetComponent<FillSprite>();
    char text[16];
    std::snprintf(text, sizeof text, "%s%.2f", e ? ", " : "", fill ? fill->FillAmount() : 0.0f);
    out << text;
  }
  out << "\n";
  Press(world, out, "Canvas/Scanner/Back");
  Frames(world, 1);
  out << "  coins shown on the selection screen: " << Text(world, "Canvas/Select/Currency/Value") << "\n";
}

void DemoGyroSearchGame(World& world, std::ostream& out) {
  RoyalGame* game = RoyalGame::Instance.Get();
  GyroController* gyro = GyroController::Instance.Get();
  if (!game || !gyro) throw std::runtime_error("the level has no search game or gyroscope controller");
  out << "Search game in " << LevelName() << ", looking around with the gyroscope\n";
  // Support and a starting attitude are set before the Gyro button is pressed, so that a sensor is
  // already there when the controls are chosen.
  world.Gyroscope().SetSupported(true);
  world.Gyroscope().SetAttitude(Quaternion::Identity());
  Press(world, out, "Canvas/Select/Look/Gyro");
  Press(world, out, "Canvas/Select/Search");
  Press(world, out, "Canvas/Help/Go");
  Frames(world, 60);
  // A reference, so each Look below reads the view as it is at that moment.
  const Transform& view = gyro->GetTransform();
  out << "  phone flat: the view settles, " << Look(view) << "\n";
  struct Move {
    const char* what;
    Vector3 axis;
    float rate;
  };
  // The phone raised upright, then turned about the vertical (the device frame's Z).
  const Move moves[] = {{"raise the phone upright", {1, 0, 0}, 45},
                        {"turn left", {0, 0, 1}, 45},
                        {"turn right", {0, 0, 1}, -45},
                        {"turn right", {0, 0, 1}, -45}};
  // Each move turns for 60 frames, 2 s, so a rate of 45 degrees a second makes a quarter turn. The
  // left turn and the two right turns add up to 90 - 90 - 90 = -90, which leaves the phone a
  // quarter turn to the right of where it was raised.
  for (const Move& m : moves) {
    world.Gyroscope().SetTurn(m.axis, m.rate);
    Frames(world, 60);
    // A rate of zero stops the turn. The view gets another second to catch up before it is
    // printed.
    world.Gyroscope().SetTurn(m.axis, 0);
    Frames(world, 30);
    out << "  " << m.what << ": " << Look(view) << "\n";
  }
  // Caps the wait at 100000 frames so that a game that does not end cannot hang the demo.
  int frames = 0;
  while (game->isStart && frames++ < 100000) Frames(world, 1);
  out << "Game over: " << Text(world, "Canvas/EndGame/Time") << " / " << Text(world, "Canvas/EndGame/Earn")
      << "; the gyroscope is " << (world.Gyroscope().Enabled() ? "still on" : "off") << "\n";
}

}  // namespace seeker
