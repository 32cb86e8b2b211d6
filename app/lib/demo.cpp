#include "app/lib/demo.h"
#include "app/lib/demo_devices.h"

#include <cmath>
#include <exception>
#include <string>

#include "app/lib/registry.h"
#include "core/log.h"
#include "core/ui.h"
#include "economy/rewarded_video_controller.h"
#include "host/level_loader.h"
#include "host/world.h"
#include "search/best_score.h"
#include "search/royal_game.h"
#include "search/royal_select.h"

namespace seeker {

namespace {

constexpr float kFrame = 1.0f / 30.0f;

class Demo {
 public:
  Demo(World& world, std::ostream& out) : world_(world), out_(out) {}

  void Press(const std::string& path) {
    SceneObject* o = world_.GetScene().FindPath(path);
    Button* b = o ? o->GetComponent<Button>() : nullptr;
    if (!b) throw std::runtime_error("the level has no button " + path);
    bool pressed = b->Click();
    out_ << "  [press " << path.substr(path.rfind('/') + 1) << (pressed ? "]" : " (not available)]") << "\n";
  }

  std::string Text(const std::string& path) {
    SceneObject* o = world_.GetScene().FindPath(path);
    TextLabel* l = o ? o->GetComponent<TextLabel>() : nullptr;
    return l ? l->Text() : "";
  }

  std::string ShownLevel() {
    RoyalSelect* select = RoyalSelect::Instance.Get();
    if (!select) return "?";
    for (const auto& item : select->items)
      if (item && item->ActiveSelf()) return Text(item->Path());
    return "?";
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world_.Frame(kFrame);
  }

  void SelectionScreen() {
    out_ << "Selection screen: best score " << Text("Canvas/Select/Best/Value") << ", coins "
         << Text("Canvas/Select/Currency/Value") << "\n";
    out_ << "  level shown: " << ShownLevel() << "\n";
  }

  void Carousel() {
    Press("Canvas/Select/Right");
    out_ << "  level shown: " << ShownLevel() << "\n";
    Press("Canvas/Select/Right");
    out_ << "  level shown: " << ShownLevel() << "\n";
    Press("Canvas/Select/Right");
    out_ << "  level shown: " << ShownLevel() << " (the carousel wraps around)\n";
    Press("Canvas/Select/Left");
    out_ << "  level shown: " << ShownLevel() << "\n";
  }

  void SearchGame(int finds) {
    RoyalGame* game = RoyalGame::Instance.Get();
    out_ << "Search game in " << ShownLevel() << "\n";
    Press("Canvas/Select/Search");
    out_ << "  help screen: \"" << Text("Canvas/Help/Text") << "\"\n";
    Press("Canvas/Help/Go");
    int found = 0;
    int lastShown = -1;
    int frame = 0;
    bool visionWasOn = false;
    while (game && game->isStart) {
      Frames(1);
      ++frame;
      if (game->isVisionEnable != visionWasOn) {
        visionWasOn = game->isVisionEnable;
        if (visionWasOn) {
          out_ << "  vision on: the footsteps show" << (game->arrow->ActiveSelf() ? " and the arrow points along them" : "")
               << "\n";
        } else {
          out_ << "  vision used up: the meter recharges\n";
        }
      }
      float left = game->TimeInSeconds();
      int every5 = static_cast<int>(std::ceil(left / 5.0f));
      if (game->isStart && every5 != lastShown) {
        lastShown = every5;
        float fill = 1 - game->visionUI->FillAmount();
        int bars = static_cast<int>(std::round(fill * 10));
        out_ << "  " << Text("Canvas/Game/Timer") << " left  score " << Text("Canvas/Game/Score") << "  vision ["
             << std::string(bars, '#') << std::string(10 - bars, '-') << "]"
             << (game->isVisionEnable ? "  footsteps shown" : "") << (game->arrow->ActiveSelf() ? ", arrow shown" : "")
             << "\n";
      }
      if (frame == 60) Press("Canvas/Game/VisionButton");
      // A bot found every eight seconds, as the trail would report it.
      if (found < finds && frame % 240 == 0) {
        game->IncraseCountPickUpItems();
        ++found;
        out_ << "  found a hidden bot: score " << Text("Canvas/Game/Score") << "\n";
      }
      if (frame > 100000) throw std::runtime_error("the countdown never ended");
    }
    out_ << "Game over: " << Text("Canvas/EndGame/Time") << " / " << Text("Canvas/EndGame/Earn") << "\n";
  }

 private:
  World& world_;
  std::ostream& out_;
};

}  // namespace

int RunDemo(const DemoOptions& options, std::ostream& out) {
  try {
    WorldOptions worldOptions;
    worldOptions.prefsPath = options.prefsPath;
    worldOptions.seed = options.seed;
    worldOptions.dataRoot = options.dataRoot;
    World world(GameRegistry(), worldOptions);
    std::filesystem::path level = std::filesystem::path(options.dataRoot) / "levels" / "spine.json";
    world.LoadLevel(level);
    Demo demo(world, out);
    out << "Seeker demo (saved progress: " << options.prefsPath << ")\n\n";
    world.Frame(kFrame);
    demo.SelectionScreen();
    demo.Carousel();
    out << "\n";
    DemoScannerRound(world, out);
    out << "\n";
    demo.SearchGame(3);
    demo.Frames(2);
    int best = world.Preferences().GetInt(BestScore::kKey, 0);
    int coins = world.Preferences().GetInt(RewardedVideoController::kCurrencyKey, 0);
    out << "  stored best score " << best << ", stored coins " << coins << "\n";
    demo.Press("Canvas/EndGame/Menu");
    demo.Frames(1);
    out << "\n";
    DemoGyroSearchGame(world, out);
    out << "\nRestarting the game...\n";
    world.Reload();
    world.Frame(kFrame);
    demo.SelectionScreen();
    out << "\nDemo finished.\n";
    return 0;
  } catch (const LevelError& e) {
    out << "The level could not be loaded:\n";
    for (const auto& p : e.Problems()) out << "  " << p.ToString() << "\n";
    return 1;
  } catch (const std::exception& e) {
    out << "The demo stopped: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace seeker
