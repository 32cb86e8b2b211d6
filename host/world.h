#pragma once
// The world: one running game. It owns the scene of the loaded level, the host
// services the components use, and loads levels anew (a restart keeps the
// preferences store and starts all program-wide state fresh).

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/components/audio_source.h"
#include "core/components/input.h"
#include "core/components/render.h"
#include "core/kernel/reflect.h"
#include "core/kernel/scene.h"
#include "core/services/asset_store.h"
#include "core/services/camera_set.h"
#include "core/services/device_state.h"
#include "core/services/preferences.h"
#include "core/services/render_settings.h"
#include "host/audio_output.h"
#include "host/camera.h"
#include "host/gyroscope.h"
#include "host/level_loads.h"
#include "host/link_opener.h"
#include "host/navigation.h"
#include "host/physics_world.h"
#include "host/recording_overlay.h"
#include "host/test_mediation_service.h"
#include "host/visibility.h"
#include "host/wall_clock.h"

namespace seeker {

class ReplayRecorder;

struct WorldOptions {
  /// Path of the preferences store, or ":memory:".
  std::string prefsPath = ":memory:";
  std::uint64_t seed = 1;
  /// Folder holding assets/ (Sounds/...) and levels/.
  std::filesystem::path dataRoot;
  /// Where sound goes: the silent output (keeps time by the frame clock), or a device if one opens.
  AudioChoice audio = AudioChoice::Silent;
  /// Headless runs: a settable wall clock that frames move on, links recorded and
  /// not opened, level loads that end at a fixed frame. Otherwise the real clock,
  /// the desktop's link handler, and loads that end when they are ready.
  bool headless = true;
  /// Called each time the per-level host state starts afresh (a new scene, a level swap):
  /// a platform's own services drop what the old level used (its camera feeds).
  std::function<void()> levelReset;
  /// The window's sessions, recorded to be replayed: the wall clock settable and moved on
  /// with frames as headless, and level loads ending at a fixed frame, so that a replay
  /// repeats the session frame for frame (links still open).
  bool repeatable = false;
};

class World {
 public:
  /// Opens the preferences store (throws PreferencesError when it cannot).
  World(const ComponentRegistry& registry, WorldOptions options);
  ~World();

  /// Loads a level file into a fresh scene (throws LevelError listing every problem).
  void LoadLevel(const std::filesystem::path& file);
  /// Loads the last level anew as a restart of the game would: a fresh scene and
  /// fresh program-wide state, the same preferences store.
  void Reload();
  /// Advances one frame of `unscaledDeltaTime` seconds. A level load that is due
  /// replaces the current level first, at the frame boundary.
  void Frame(float unscaledDeltaTime);

  Scene& GetScene() { return *scene_; }
  Host& GetHost() { return host_; }
  IPreferences& Preferences() { return *preferences_; }
  IAudioOutput& Audio() { return *audio_; }
  /// The ad-mediation service in test mode (the host's IMediationClient).
  TestMediationService& AdService() { return *adService_; }
  DeviceState& Device() { return device_; }
  /// The scripted gyroscope (the host's IGyroscope).
  ScriptedGyroscope& Gyroscope() { return gyroscope_; }
  /// The device camera: permission, devices, live textures (the host's ICamera).
  HostCamera& DeviceCameras() { return *camera_; }
  /// What the components drew on the overlay in the last frame (drawn after every frame).
  RecordingOverlay& OverlayRecord() { return overlay_; }
  /// Draws the overlay once more between frames (a press queued on it lands here).
  void DrawOverlay();
  /// The scene's fog; a fresh scene starts from the defaults.
  RenderSettings& Render() { return renderSettings_; }
  /// The collision world, the navmesh and the cameras of the loaded level.
  PhysicsWorld& Physics() { return *physics_; }
  NavigationMesh& Navigation() { return *navigation_; }
  CameraSet& Cameras() { return cameras_; }
  /// The move and look input the player (or a script) gives; look is a per-frame drag.
  MoveInput& Input() { return moveInput_; }
  PointerState& Pointer() { return pointer_; }
  /// Taps the screen at a point (pixels from the bottom-left): the pointer moves there,
  /// and the object whose collider the main camera's ray hits first hears the tap's
  /// release. Returns that object, or null.
  SceneObject* Tap(Vector2 screenPoint);
  const ComponentRegistry& Registry() const { return registry_; }
  const std::filesystem::path& LevelFile() const { return levelFile_; }
  /// The name of the level running now.
  const std::string& LevelName() const { return levelName_; }
  /// The wall clock of headless runs (null with the real clock).
  SettableWallClock* Clock() { return settableClock_.get(); }
  LinkOpener& Links() { return links_; }
  LevelLoads& Loads() { return *loads_; }
  const WorldOptions& Options() const { return options_; }
  void SetSeed(std::uint64_t seed);
  /// Where the front end reports what the player does (null: not recorded).
  ReplayRecorder* Recorder() { return recorder_; }
  void SetRecorder(ReplayRecorder* recorder) { recorder_ = recorder; }
  /// Replaces the preferences store (scenario `prefs` lines).
  void OpenPreferences(const std::string& path);

 private:
  void NewScene();
  /// Builds the navmesh (or takes `built`, when it was built from the same colliders),
  /// then checks what needs it (positions on the mesh): the problems found, if any.
  std::vector<LevelProblem> BuildNavigation(BuiltNavigation* built = nullptr);
  /// BuildNavigation for a level loaded at once: problems refuse the level.
  void AfterLoad();
  /// The per-level host state starts afresh: with a new scene, and when a level loaded
  /// by name replaces the current one (its objects are gone already).
  void ResetLevelState();

  const ComponentRegistry& registry_;
  WorldOptions options_;
  Host host_;
  DeviceState device_;
  RenderSettings renderSettings_;
  ScriptedGyroscope gyroscope_;
  RecordingOverlay overlay_;
  // Before the scene: the scene's components hold handles to its textures.
  std::unique_ptr<HostCamera> camera_;
  CameraSet cameras_;
  MoveInput moveInput_;
  PointerState pointer_;
  // Before the scene: colliders and agents leave them when the scene goes.
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<NavigationMesh> navigation_;
  std::unique_ptr<Visibility> visibility_;
  std::unique_ptr<IPreferences> preferences_;
  std::unique_ptr<IAssets> assets_;
  // Declared before the scene: components stop their voices when the scene goes.
  std::unique_ptr<IAudioOutput> audio_;
  // Before the scene too: adapters unsubscribe from it when the scene goes.
  std::unique_ptr<TestMediationService> adService_;
  std::unique_ptr<SettableWallClock> settableClock_;
  SystemWallClock systemClock_;
  LinkOpener links_;
  std::unique_ptr<LevelLoads> loads_;
  std::unique_ptr<Scene> scene_;
  std::filesystem::path levelFile_;
  std::string levelName_;
  ReplayRecorder* recorder_ = nullptr;
};

}  // namespace seeker
