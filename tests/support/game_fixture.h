/*
 * Gives each test its own host services and, once Build is called, a scene whose controllers,
 * objects and labels are reachable through plain pointers. SetUp prepares the services, Build
 * creates the scene on them, the test calls controllers or steps frames, and TearDown destroys the
 * scene first. The pointers are null before Build and do not own what they point to; another Build
 * sets them anew, so references kept from the earlier scene must not be used.
 */
#pragma once
// A scene with the search game's controllers wired as a level would wire them,
// built in code and driven by explicit frame steps.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/gyro_checker.h"
#include "core/components/ui.h"
#include "core/kernel/log.h"
#include "core/kernel/program_state.h"
#include "core/kernel/scene.h"
#include "core/services/device_state.h"
#include "core/services/preferences.h"
#include "economy/rewarded_video_controller.h"
#include "economy/shop_controller.h"
#include "host/preferences.h"
#include "scanner/game2d.h"
#include "search/best_score.h"
#include "search/path_creater.h"
#include "search/royal_game.h"
#include "search/royal_select.h"

namespace seeker::testing {

class GameFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Program state and the log are shared by the whole process, so both are put in a known state
    // before anything of this test can use them.
    ProgramState::Reset();
    Log::StartCapture();
    // SQLite's name for a private database in memory: no preference outlives the test or reaches
    // another one.
    prefs = SqlitePreferences::Open(":memory:");
    // The host is given bare addresses, so prefs and device must stay alive as long as anything
    // may ask the host for them.
    host.Provide<IPreferences>(prefs.get());
    host.Provide<DeviceState>(&device);
  }
  void TearDown() override {
    // The scene goes while the log is still captured, so lines written during its destruction are
    // captured too.
    scene.reset();
    Log::StopCapture();
  }

  /// Builds the scene; `configure` may change fields before the creation steps run.
  template <class Configure>
  void Build(int levels, Configure configure) {
    scene = std::make_unique<Scene>(host, 1);
    // The creation steps wait for EndBatch. That lets the components be added first and their
    // references be filled in further down, before any of those steps reads them.
    scene->BeginBatch();
    SceneObject& controllers = scene->CreateObject("Game");
    game = &controllers.AddComponent<RoyalGame>();
    select = &controllers.AddComponent<RoyalSelect>();
    best = &controllers.AddComponent<BestScore>();
    wallet = &controllers.AddComponent<RewardedVideoController>();
    gyro = &controllers.AddComponent<GyroChecker>();
    path = &controllers.AddComponent<PathCreater>();
    scanner = &controllers.AddComponent<Game2d>();

    player = &Inactive("Player");
    scene3D = &Inactive("Scene3D");
    arrow = &Inactive("Arrow");
    stepsParent = &scene->CreateObject("Trail", scene3D);
    effect = &Inactive("ScreenEffect");
    SceneObject& canvas = scene->CreateObject("Canvas");
    help = &Inactive("Help", &canvas);
    selectScreen = &scene->CreateObject("Select", &canvas);
    gameScreen = &Inactive("GameScreen", &canvas);
    endScreen = &Inactive("EndGame", &canvas);
    scannerScreen = &Inactive("Scanner", &canvas);
    // Created active, unlike most screens here, so a test that finds the joystick off knows that
    // an operation switched it off.
    joystick = &scene->CreateObject("JoyStick", &canvas);
    currencyDisplay = &scene->CreateObject("Currency", selectScreen);

    game->player = player;
    game->scene3D = scene3D;
    game->arrow = arrow;
    game->stepsParrent = stepsParent;
    game->screenEffectParent = effect;
    game->scoreUI = &Label("Score", gameScreen);
    game->timerLabel = &Label("Timer", gameScreen);
    game->endScoreUI = &Label("Time", endScreen);
    game->endScoreUI2 = &Label("Earn", endScreen);
    game->visionUI = &scene->CreateObject("Vision", gameScreen).AddComponent<FillSprite>();
    game->timeToGameOver = 60;
    game->recoveryVisionSpeed = 1;
    // The three lists grow together, so one index picks a level, its vision time and its preview:
    // with three levels, index 2 is Level2 and Preview2. With 0 levels all three stay empty.
    for (int i = 0; i < levels; ++i) {
      game->levelItems.push_back(&Inactive("Level" + std::to_string(i), scene3D));
      game->visionTimes.push_back(3.0f);
      select->items.push_back(&Inactive("Preview" + std::to_string(i), selectScreen));
    }
    select->helpContainer = help;
    select->selectContainer = selectScreen;
    select->gameContainer = gameScreen;
    select->endGameContainer = endScreen;
    select->gameContainer2d = scannerScreen;
    select->JoyStick = joystick;
    select->currencyRWC = currencyDisplay;
    wallet->currencyLabel = &Label("CurrencyValue", currencyDisplay);
    best->bestScoreLabel = &Label("Best", selectScreen);
    // Runs after all the wiring, so it can use the fixture's pointers and its values replace the
    // defaults set above.
    configure();
    scene->EndBatch();
  }
  void Build(int levels = 3) {
    // Passes a callable that does nothing, which leaves the default wiring as it is.
    Build(levels, [] {});
  }

  SceneObject& Inactive(const std::string& name, SceneObject* parent = nullptr) {
    SceneObject& o = scene->CreateObject(name, parent);
    // Inside Build this happens within the batch, so the object is already off when the creation
    // steps run.
    o.SetActive(false);
    return o;
  }
  TextLabel& Label(const std::string& name, SceneObject* parent) {
    return scene->CreateObject(name, parent).AddComponent<TextLabel>();
  }
  /// A footstep of the trail at `position`, listed in PathCreater's steps.
  SceneObject& Step(Vector3 position) {
    // Needs Build first, as path is null before it. The number is the list's size before the new
    // step is added: on an empty list the names run Step0, Step1 and so on.
    SceneObject& s = scene->CreateObject("Step" + std::to_string(path->steps.size()), stepsParent);
    s.GetTransform().SetPosition(position);
    path->steps.push_back(&s);
    return s;
  }
  void Frames(int n, float dt) {
    // Every frame gets the same dt, so Frames(10, 0.1f) steps about one second in all; an n of 0
    // or less steps nothing.
    for (int i = 0; i < n; ++i) scene->Frame(dt);
  }
  bool Logged(LogLevel level, const std::string& text) const {
    // The level must match exactly, while text may stand anywhere in the line; an empty text
    // matches any line of that level.
    for (const auto& line : Log::Captured())
      if (line.level == level && line.text.find(text) != std::string::npos) return true;
    return false;
  }

  // Members are destroyed in reverse order, so the scene, declared after the host, the device and
  // the preferences, goes before them even if TearDown did not run.
  Host host;
  DeviceState device;
  std::unique_ptr<SqlitePreferences> prefs;
  std::unique_ptr<Scene> scene;
  RoyalGame* game = nullptr;
  RoyalSelect* select = nullptr;
  BestScore* best = nullptr;
  RewardedVideoController* wallet = nullptr;
  GyroChecker* gyro = nullptr;
  PathCreater* path = nullptr;
  Game2d* scanner = nullptr;
  SceneObject *player = nullptr, *scene3D = nullptr, *arrow = nullptr, *stepsParent = nullptr, *effect = nullptr;
  SceneObject *help = nullptr, *selectScreen = nullptr, *gameScreen = nullptr, *endScreen = nullptr,
              *scannerScreen = nullptr, *joystick = nullptr, *currencyDisplay = nullptr;
};

}  // namespace seeker::testing
