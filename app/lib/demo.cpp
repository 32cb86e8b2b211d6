/*
 * Plays one fixed session headless, from the main menu through the shop, the selection screen and
 * two kinds of play and back, and writes a transcript of it. One World carries all the steps, so
 * coins, stored values and the wall clock pass from each to the next and the order in RunDemo
 * matters. Input goes in as button clicks, taps and walks, time passes in simulated frames, and
 * results are read back from labels and components. While the player walks, EachFrame is called
 * back to report the timer and fog and to tap pickups. Exceptions end the session, and RunDemo
 * turns them into exit codes.
 */
#include "app/lib/demo.h"
#include "app/lib/demo_devices.h"

#include <cmath>
#include <exception>
#include <string>

#include "app/lib/registry.h"
#include "app/lib/trail_walker.h"
#include "core/components/ui.h"
#include "core/kernel/log.h"
#include "economy/rewarded_video_controller.h"
#include "economy/time_based_item.h"
#include "flow/loading_screen.h"
#include "host/level_loader.h"
#include "host/preferences.h"
#include "host/world.h"
#include "search/area_triggers.h"
#include "search/best_score.h"
#include "search/path_creater.h"
#include "search/pick_up_item.h"
#include "search/royal_game.h"
#include "search/royal_select.h"

namespace seeker {

namespace {

// Seconds in one simulated frame. Thirty frames make a second, so the 300-frame wait for a trail
// is at most 10 s and the 90-frame wait in the fog at most 3 s.
constexpr float kFrame = 1.0f / 30.0f;

// Holds references to the world and the stream, so both must outlive it. Apart from them, only
// lastFog_ is kept between calls; the counts of a search game are locals passed down by reference.
class Demo {
 public:
  Demo(World& world, std::ostream& out) : world_(world), out_(out) {}

  // Throws when the object or its Button is missing, so a level that no longer fits the script
  // stops the demo at that point. A button that is there but refuses the click is just noted, and
  // the session goes on.
  void Press(const std::string& path) {
    SceneObject* o = world_.GetScene().FindPath(path);
    Button* b = o ? o->GetComponent<Button>() : nullptr;
    if (!b) throw std::runtime_error("the level has no button " + path);
    bool pressed = b->Click();
    // Prints the last part of the path: Canvas/Menu/Play becomes [press Play]. A path without a
    // slash is printed whole, because npos + 1 wraps to 0.
    out_ << "  [press " << path.substr(path.rfind('/') + 1) << (pressed ? "]" : " (not available)]") << "\n";
  }

  // Gives an empty string for a missing object, a missing label and an empty label alike, so a
  // wrong path shows up as a gap in the transcript and not as an error.
  std::string Text(const std::string& path) {
    SceneObject* o = world_.GetScene().FindPath(path);
    TextLabel* l = o ? o->GetComponent<TextLabel>() : nullptr;
    return l ? l->Text() : "";
  }

  // The first item that is itself active counts as the shown one, and its name is read from the
  // label on that same object. A question mark stands for no selection screen or no active item.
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

  // Three presses right and one left leave the carousel two places right of where it began. That
  // level stays selected for the scanner round and the search game that follow. The remark about
  // wrapping is fixed text, not a check: with three levels, the third press is the one that
  // returns to the first.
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

  // A search game played by the move input: the trail walked to each bot, pickups
  // in view tapped on the way, a fog area walked through; the transcript says what
  // happened and the score is what the game counted.
  void SearchGame() {
    RoyalGame* game = RoyalGame::Instance.Get();
    out_ << "Search game in " << ShownLevel() << "\n";
    Press("Canvas/Select/Search");
    out_ << "  help screen: \"" << Text("Canvas/Help/Text") << "\"\n";
    Press("Canvas/Help/Go");
    // Both presses above run whether or not there is a game. Everything below reads it, so without
    // one the method ends here and prints no game-over line.
    if (!game) return;
    Handle<SceneObject> player = game->player;
    int bots = 0, pickups = 0;
    bool fogVisited = false;
    std::string lastTimer;
    // Each round waits for a trail, may go for a pickup, walks the trail and may visit a fog area.
    // Any simulated frame can end the game, so isStart is tested again after each stage before the
    // next one begins.
    while (game->isStart) {
      // The trail comes a second after the place opens, and after each find.
      PathCreater* path = PathCreater::Instance.Get();
      // The instance is looked up again after each frame because the path object may appear or be
      // replaced while the game runs. The wait also ends as soon as the game does.
      for (int i = 0; game->isStart && (!path || !path->isEndPath) && i < 300; ++i) {
        Frames(1);
        path = PathCreater::Instance.Get();
      }
      if (!game->isStart) break;
      out_ << "  a trail of " << path->steps.size() << " footsteps leads off from "
           << Where(player->GetTransform().Position()) << "\n";
      // Vision is switched on only when it is off and curVisionTime equals maxVisionTime, so the
      // button is left alone in rounds where part of that time is gone.
      if (!game->isVisionEnable && game->curVisionTime == game->maxVisionTime) {
        Press("Canvas/Game/VisionButton");
        out_ << "  vision on: the footsteps show" << (game->arrow->ActiveSelf() ? " and the arrow points along them" : "")
             << "\n";
      }
      // Makes a detour of up to 90 units for a pickup as long as none has been taken. One tapped
      // in passing on an earlier walk counts too and ends these detours.
      if (pickups == 0) VisitPickup(*game, pickups, lastTimer, 90);
      if (!game->isStart) break;
      // The counter also rises for pickups that EachFrame taps during the walk, so a rise alone
      // does not prove a bot. The walk must report a find as well.
      const int before = game->countPickUpItems;
      const TrailWalkResult walk = WalkTrail(world_, 120, kFrame, [&] { EachFrame(*game, pickups, lastTimer); });
      if (walk.found && game->countPickUpItems > before) {
        ++bots;
        out_ << "  walked " << Seconds(walk.seconds) << " along the trail and found a hidden bot: score "
             << Text("Canvas/Game/Score") << "\n";
      }
      if (!game->isStart) break;
      // At most one fog visit is made in a game, and none is begun while the last report still has
      // the player inside a fog area.
      if (!lastFog_ && !fogVisited) {
        fogVisited = true;
        VisitFog(*game, pickups, lastTimer);
      }

    }
    out_ << "  " << bots << " bot" << (bots == 1 ? "" : "s") << " found, " << pickups << " pickup"
         << (pickups == 1 ? "" : "s") << " taken\n";
    out_ << "Game over: " << Text("Canvas/EndGame/Time") << " / " << Text("Canvas/EndGame/Earn") << "\n";
  }

  // False for a missing object as well as for one hidden by itself or through a parent. Callers
  // can therefore ask about a dialog or a lock without first checking that it exists.
  bool Active(const std::string& path) {
    SceneObject* o = world_.GetScene().FindPath(path);
    return o && o->ActiveInHierarchy();
  }

  void MainMenu() {
    // The video reward has a countdown only while its timer object is active; a hidden or missing
    // timer is printed as ready.
    out_ << "Main menu: coins " << Text("Canvas/Menu/Currency/Value") << ", free gift "
         << Text("Canvas/Menu/Gift/Timer") << ", video reward "
         << (Active("Canvas/Menu/Film/Timer") ? Text("Canvas/Menu/Film/Timer") : std::string("ready")) << "\n";
  }

  // Expects the menu level to be loaded, with a TimeBasedItem on Canvas/Menu/Gift. Whether the
  // gift was given is judged by the reward dialog being open after the press, not by the click's
  // own result.
  void FreeReward() {
    auto* gift = world_.GetScene().FindPath("Canvas/Menu/Gift")->GetComponent<TimeBasedItem>();
    if (!gift->available) {
      out_ << "  the free gift renews in " << Text("Canvas/Menu/Gift/Timer") << "; an hour passes...\n";
      // The clock counts in ticks, so the hour is 3600 seconds times kTicksPerSecond. When the
      // world offers no settable clock, no time is skipped and the press below may find the gift
      // still waiting. The frame that follows gives the item a chance to see the new time before
      // it is pressed.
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

  // Held potions, coins and the bonus entry's lock are read from the shop's labels, and the count
  // and the lock are printed before and after the purchase so that its effect shows in the
  // transcript.
  void ShopPurchase() {
    out_ << "Shop\n";
    Press("Canvas/Menu/OpenShop");
    out_ << "  potion: price " << Text("Canvas/Shop/Potion/Price") << ", held " << Text("Canvas/Shop/Potion/Quantity")
         << "; bonus entry " << (Active("Canvas/Shop/EntryLock") ? "locked" : "unlocked") << "\n";
    Press("Canvas/Shop/Potion/Buy");
    if (Active("Canvas/Shop/Dialog")) {
      out_ << "  purchase dialog: price " << Text("Canvas/Shop/Dialog/Price") << "\n";
      Press("Canvas/Shop/Dialog/Yes");
      // A dialog still open after Yes is closed here, so that it is not on screen when the shop is
      // read and closed below.
      if (Active("Canvas/Shop/Dialog")) Press("Canvas/Shop/Dialog/Close");
    }
    out_ << "  potions held " << Text("Canvas/Shop/Potion/Quantity") << ", coins " << Text("Canvas/Shop/Currency/Value")
         << "; bonus entry " << (Active("Canvas/Shop/EntryLock") ? "locked" : "unlocked") << "\n";
    Press("Canvas/Shop/Close");
  }

  void Unlock() {
    // A missing Lock object counts as open too. With a preferences file kept from an earlier run
    // the cape may already be bought, and then there is no dialog to go through.
    if (!Active("Canvas/Menu/Locks/Cape/Lock")) {
      out_ << "The cape is open already (unlocked in an earlier game)\n";
      return;
    }
    out_ << "Unlocking the cape\n";
    Press("Canvas/Menu/Locks/Cape");
    out_ << "  shop lock dialog: price " << Text("Canvas/ShopLockDialog/Price") << " ("
         << Text("Canvas/ShopLockDialog/BuyPrice") << ")\n";
    Press("Canvas/ShopLockDialog/Yes");
    // A dialog that stays open after Yes is taken as a refusal for want of coins and has to be
    // closed before the menu is used again.
    if (Active("Canvas/ShopLockDialog")) {
      out_ << "  not enough coins\n";
      Press("Canvas/ShopLockDialog/Close");
    }
    // The video reward's amount is taken from the reward dialog's label. Text does not ask whether
    // the object is active, so the dialog need not be open for this.
    out_ << "  the cape is " << (Active("Canvas/Menu/Locks/Cape/Lock") ? "locked" : "open") << ", coins "
         << Text("Canvas/Menu/Currency/Value") << ", video reward now " << Text("Canvas/RewardDialog/Amount") << "\n";
  }

  /// Frames until the asynchronous load ends, telling what the loading screen shows.
  void AwaitLoad() {
    bool shown = false;
    // The first frame runs even when no load is reported yet; otherwise a load that begins only
    // during that frame would be missed and the loop would end at once. Past 10000 frames, about
    // 333 simulated seconds, the wait throws so that a stuck load cannot hang the demo.
    for (int frame = 0; world_.Loads().IsLoadingLevel() || frame == 0; ++frame) {
      Frames(1);
      LoadingScreen* screen = LoadingScreen::Instance.Get();
      // The screen may stay up for many frames; the flag lets its text into the transcript once.
      if (screen && screen->isShown && !shown) {
        shown = true;
        out_ << "  loading screen: \"" << screen->loadingLabel->Text() << "\"\n";
      }
      if (frame > 10000) throw std::runtime_error("the level load never ended");
    }
    Frames(1);
    out_ << "  level " << world_.LevelName() << " running\n";
  }

  // Runs once for each simulated frame of a walk or fog wait. SearchGame owns pickups and
  // lastTimer and passes them by reference, so both carry over from one walk to the next.
  void EachFrame(RoyalGame& game, int& pickups, std::string& lastTimer) {
    const std::string timer = Text("Canvas/Game/Timer");
    // The remainder is taken of the character code: '2' is 50 and '7' is 55, so a line comes when
    // the last digit is 2 or 7, which is every five seconds on a timer that counts seconds.
    if (game.isStart && timer != lastTimer && timer.size() == 5 && timer.back() % 5 == 0 && timer.back() != lastTimer.back()) {
      out_ << "  " << timer << " left  score " << Text("Canvas/Game/Score") << "\n";
    }
    lastTimer = timer;
    ReportFog();
    TapPickupsInView(game, pickups);
  }

  // Taps every pickup that is on the screen and near enough to see.
  void TapPickupsInView(RoyalGame& game, int& pickups) {
    SceneObject* p = game.player.Get();
    if (!p) return;
    const Vector3 at = p->GetTransform().Position();
    for (Component* c : world_.GetScene().AllComponents()) {
      auto* item = dynamic_cast<PickUpItem*>(c);
      if (!item || !item->IsAlive() || item->isFound || !item->Owner().ActiveInHierarchy()) continue;
      const Vector3 where = item->GetTransform().Position();
      // A pickup more than 25 units away is left alone even when it is on the screen.
      if (Vector3::Distance(where, at) > 25) continue;
      Vector2 screen;
      // WorldToScreen has to come first because it fills in the screen point. When it fails, the
      // short circuit keeps the coordinates from being read.
      if (!WorldToScreen(world_, where, screen) || screen.x < 0 || screen.y < 0 ||
          screen.x > static_cast<float>(world_.Device().screenWidth) ||
          screen.y > static_cast<float>(world_.Device().screenHeight))
        continue;
      // The tap goes to a point on the screen and may land on something else there, so a pickup is
      // counted only when the game's own counter has risen.
      const int before = game.countPickUpItems;
      world_.Tap(screen);
      if (game.countPickUpItems > before) {
        ++pickups;
        out_ << "  tapped a pickup at " << Where(where) << ": score " << Text("Canvas/Game/Score") << "\n";
      }
    }
  }

  // Reports changes only. Leaving an area prints nothing but still sets lastFog_ to null, so
  // walking into the same area again is reported again.
  void ReportFog() {
    FogTrigger* active = FogTrigger::activeTrigger.Get();
    if (active == lastFog_) return;
    lastFog_ = active;
    if (active) {
      out_ << "  walked into " << active->Owner().Name() << ": the fog thickens toward density "
           << active->targetDensity << " (now " << world_.Render().fogDensity << ")\n";
    }
  }

  // Walks into the nearest fog area of the open place and on until the fog has eased.
  void VisitFog(RoyalGame& game, int& pickups, std::string& lastTimer) {
    SceneObject* p = game.player.Get();
    FogTrigger* nearest = nullptr;
    for (Component* c : world_.GetScene().AllComponents()) {
      auto* fog = dynamic_cast<FogTrigger*>(c);
      if (!fog || !fog->Owner().ActiveInHierarchy()) continue;
      if (!nearest || Vector3::Distance(fog->GetTransform().Position(), p->GetTransform().Position()) <
                          Vector3::Distance(nearest->GetTransform().Position(), p->GetTransform().Position()))
        nearest = fog;
    }
    if (!nearest || !p) return;
    // The trigger may be destroyed while the player walks, so it is held by a handle. If it goes,
    // the target lambda returns the origin and the stop condition ends the walk.
    Handle<FogTrigger> target(nearest);
    out_ << "  heading for " << nearest->Owner().Name() << " at " << Where(nearest->GetTransform().Position()) << "\n";
    const float before = world_.Render().fogDensity;
    WalkTo(world_, *p, [&] { return target ? target->GetTransform().Position() : Vector3{}; }, 2, 40, kFrame,
           [&] { return !target || target->isColorChange; }, [&] { EachFrame(game, pickups, lastTimer); });
    // Stays for up to 90 frames while the trigger says the change is under way. EachFrame is
    // called by hand here because Frames does not do it, and without it the timer lines and
    // pickups of these seconds would be missed.
    for (int i = 0; i < 90 && target && target->isColorChange && game.isStart; ++i) {
      Frames(1);
      EachFrame(game, pickups, lastTimer);
    }
    out_ << "  fog density " << before << " -> " << world_.Render().fogDensity << "\n";
  }

  // Walks toward the nearest pickup until it is in view and tapped.
  void VisitPickup(RoyalGame& game, int& pickups, std::string& lastTimer, float within) {
    SceneObject* p = game.player.Get();
    PickUpItem* nearest = nullptr;
    for (Component* c : world_.GetScene().AllComponents()) {
      auto* item = dynamic_cast<PickUpItem*>(c);
      if (!item || !item->IsAlive() || item->isFound || !item->Owner().ActiveInHierarchy()) continue;
      if (!nearest || Vector3::Distance(item->GetTransform().Position(), p->GetTransform().Position()) <
                          Vector3::Distance(nearest->GetTransform().Position(), p->GetTransform().Position()))
        nearest = item;
    }
    // Testing the nearest pickup is enough: if it is beyond the limit, so are all the others.
    if (!nearest || !p || Vector3::Distance(nearest->GetTransform().Position(), p->GetTransform().Position()) > within)
      return;
    Handle<PickUpItem> target(nearest);
    out_ << "  heading for a pickup at " << Where(nearest->GetTransform().Position()) << "\n";
    // EachFrame may tap some other pickup on the way. Comparing with this count ends the walk then
    // too, since the caller wants one pickup and not this particular one.
    const int before = pickups;
    WalkTo(world_, *p, [&] { return target ? target->GetTransform().Position() : Vector3{}; }, 4, 40, kFrame,
           [&] { return !target || target->isFound || pickups > before; }, [&] { EachFrame(game, pickups, lastTimer); });
  }

  // Gives the ground position as rounded x and z and leaves the height out: (12.6, 3, -4.4)
  // becomes (13, -4).
  static std::string Where(Vector3 v) {
    return "(" + std::to_string(static_cast<int>(std::lround(v.x))) + ", " +
           std::to_string(static_cast<int>(std::lround(v.z))) + ")";
  }
  static std::string Seconds(float s) { return std::to_string(static_cast<int>(std::lround(s))) + " s"; }

 private:
  World& world_;
  std::ostream& out_;
  // Compared but not dereferenced, since the trigger may be gone by the next frame. Non-null means
  // the player was in a fog area at the last report.
  FogTrigger* lastFog_ = nullptr;
};

}  // namespace

// Returns 0 when the session runs to its end, 2 when the preferences store does not open, and 1
// for a level that does not load or any other exception. Handlers are tried in order, so the two
// specific ones must stay ahead of std::exception to keep their own messages and codes.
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
    // Lets the level run for one frame before its labels are first read, for components that fill
    // them in on an update.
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
    demo.SearchGame();
    demo.Frames(2);
    // Reads the stored values and not the labels, so the transcript shows what was saved. A key
    // that was never written prints as 0.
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
    // Starts the game over in the same world. The menu printed next can be compared with the one
    // above to see which progress came back.
    world.Reload();
    world.Frame(kFrame);
    demo.MainMenu();
    out << "\nDemo finished.\n";
    return 0;
  } catch (const LevelError& e) {
    out << "The level could not be loaded:\n";
    for (const auto& p : e.Problems()) out << "  " << p.ToString() << "\n";
    return 1;
  } catch (const PreferencesError& e) {
    out << "The demo's preferences store does not open: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    out << "The demo stopped: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace seeker
