#include "app/lib/demo.h"
#include "app/lib/demo_devices.h"

#include <cmath>
#include <exception>
#include <string>

#include "app/lib/registry.h"
#include "core/log.h"
#include "core/ui.h"
#include "economy/rewarded_video_controller.h"
#include "economy/time_based_item.h"
#include "flow/loading_screen.h"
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

  bool Active(const std::string& path) {
    SceneObject* o = world_.GetScene().FindPath(path);
    return o && o->ActiveInHierarchy();
  }

  void MainMenu() {
    out_ << "Main menu: coins " << Text("Canvas/Menu/Currency/Value") << ", free gift "
         << Text("Canvas/Menu/Gift/Timer") << ", video reward "
         << (Active("Canvas/Menu/Film/Timer") ? Text("Canvas/Menu/Film/Timer") : std::string("ready")) << "\n";
  }

  void FreeReward() {
    auto* gift = world_.GetScene().FindPath("Canvas/Menu/Gift")->GetComponent<TimeBasedItem>();
    if (!gift->available) {
      out_ << "  the free gift renews in " << Text("Canvas/Menu/Gift/Timer") << "; an hour passes...\n";
      if (SettableWallClock* clock = world_.Clock()) clock->Advance(3600 * kTicksPerSecond);
      Frames(1);
    }
    Press("Canvas/Menu/Gift");
    if (Active("Canvas/RewardDialog")) {
      out_ << "  reward dialog: " << Text("Canvas/RewardDialog/Amount") << "\n";
      Press("Canvas/RewardDialog/Yes");
      out_ << "  coins " << Text("Canvas/Menu/Currency/Value") << "; the gift renews in an hour\n";
    } else {
      out_ << "  not yet: " << Text("Canvas/Menu/Gift/Timer") << " left\n";
    }
  }

  void ShopPurchase() {
    out_ << "Shop\n";
    Press("Canvas/Menu/OpenShop");
    out_ << "  potion: price " << Text("Canvas/Shop/Potion/Price") << ", held " << Text("Canvas/Shop/Potion/Quantity")
         << "; bonus entry " << (Active("Canvas/Shop/EntryLock") ? "locked" : "unlocked") << "\n";
    Press("Canvas/Shop/Potion/Buy");
    if (Active("Canvas/Shop/Dialog")) {
      out_ << "  purchase dialog: price " << Text("Canvas/Shop/Dialog/Price") << "\n";
      Press("Canvas/Shop/Dialog/Yes");
      if (Active("Canvas/Shop/Dialog")) Press("Canvas/Shop/Dialog/Close");
    }
    out_ << "  potions held " << Text("Canvas/Shop/Potion/Quantity") << ", coins " << Text("Canvas/Shop/Currency/Value")
         << "; bonus entry " << (Active("Canvas/Shop/EntryLock") ? "locked" : "unlocked") << "\n";
    Press("Canvas/Shop/Close");
  }

  void Unlock() {
    if (!Active("Canvas/Menu/Locks/Cape/Lock")) {
      out_ << "The cape is open already (unlocked in an earlier game)\n";
      return;
    }
    out_ << "Unlocking the cape\n";
    Press("Canvas/Menu/Locks/Cape");
    out_ << "  shop lock dialog: price " << Text("Canvas/ShopLockDialog/Price") << " ("
         << Text("Canvas/ShopLockDialog/BuyPrice") << ")\n";
    Press("Canvas/ShopLockDialog/Yes");
    if (Active("Canvas/ShopLockDialog")) {
      out_ << "  not enough coins\n";
      Press("Canvas/ShopLockDialog/Close");
    }
    out_ << "  the cape is " << (Active("Canvas/Menu/Locks/Cape/Lock") ? "locked" : "open") << ", coins "
         << Text("Canvas/Menu/Currency/Value") << ", video reward now " << Text("Canvas/RewardDialog/Amount") << "\n";
  }

  /// Frames until the asynchronous load ends, telling what the loading screen shows.
  void AwaitLoad() {
    bool shown = false;
    for (int frame = 0; world_.Loads().IsLoadingLevel() || frame == 0; ++frame) {
      Frames(1);
      LoadingScreen* screen = LoadingScreen::Instance.Get();
      if (screen && screen->isShown && !shown) {
        shown = true;
        out_ << "  loading screen: \"" << screen->loadingLabel->Text() << "\"\n";
      }
      if (frame > 10000) throw std::runtime_error("the level load never ended");
    }
    Frames(1);
    out_ << "  level " << world_.LevelName() << " running\n";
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
    // The demo's wall clock starts at today's time and moves only with its frames and its "an hour passes".
    if (SettableWallClock* clock = world.Clock()) clock->SetUtc(SystemWallClock().UtcNowTicks());
    world.LoadLevel(std::filesystem::path(options.dataRoot) / "levels" / "menu.json");
    Demo demo(world, out);
    out << "Seeker demo (saved progress: " << options.prefsPath << ")\n\n";
    world.Frame(kFrame);
    demo.MainMenu();
    demo.FreeReward();
    out << "\n";
    demo.ShopPurchase();
    out << "\n";
    demo.Unlock();
    out << "\nInto the search game\n";
    demo.Press("Canvas/Menu/Play");
    demo.AwaitLoad();
    out << "\n";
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
    // Ends on the game-over screen.
    DemoGyroSearchGame(world, out);
    out << "\nBack to the main menu\n";
    demo.Press("Canvas/EndGame/MainMenu");
    demo.AwaitLoad();
    demo.MainMenu();
    out << "\nRestarting the game...\n";
    world.Reload();
    world.Frame(kFrame);
    demo.MainMenu();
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
