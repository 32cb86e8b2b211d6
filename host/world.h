#pragma once
// The world: one running game. It owns the scene of the loaded level, the host
// services the components use, and loads levels anew (a restart keeps the
// preferences store and starts all program-wide state fresh).

#include <filesystem>
#include <memory>
#include <string>

#include "core/audio.h"
#include "core/input.h"
#include "core/reflect.h"
#include "core/render.h"
#include "core/scene.h"
#include "core/services.h"
#include "host/audio_output.h"
#include "host/test_mediation_service.h"

namespace seeker {

struct WorldOptions {
  /// Path of the preferences store, or ":memory:".
  std::string prefsPath = ":memory:";
  std::uint64_t seed = 1;
  /// Folder holding assets/ (Sounds/...) and levels/.
  std::filesystem::path dataRoot;
  /// Where sound goes: the silent output (keeps time by the frame clock), or a device if one opens.
  AudioChoice audio = AudioChoice::Silent;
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
  /// Advances one frame of `unscaledDeltaTime` seconds.
  void Frame(float unscaledDeltaTime);

  Scene& GetScene() { return *scene_; }
  Host& GetHost() { return host_; }
  IPreferences& Preferences() { return *preferences_; }
  IAudioOutput& Audio() { return *audio_; }
  /// The ad-mediation service in test mode (the host's IMediationClient).
  TestMediationService& AdService() { return *adService_; }
  DeviceState& Device() { return device_; }
  /// The scene's fog; a fresh scene starts from the defaults.
  RenderSettings& Render() { return renderSettings_; }
  /// The move and look inputs the front-end writes (zero headless unless a test writes them).
  MoveInput& Move() { return moveInput_; }
  const ComponentRegistry& Registry() const { return registry_; }
  const std::filesystem::path& LevelFile() const { return levelFile_; }
  const WorldOptions& Options() const { return options_; }
  void SetSeed(std::uint64_t seed);
  /// Replaces the preferences store (scenario `prefs` lines).
  void OpenPreferences(const std::string& path);

 private:
  void NewScene();

  const ComponentRegistry& registry_;
  WorldOptions options_;
  Host host_;
  DeviceState device_;
  RenderSettings renderSettings_;
  MoveInput moveInput_;
  std::unique_ptr<IPreferences> preferences_;
  std::unique_ptr<IAssets> assets_;
  // Declared before the scene: components stop their voices when the scene goes.
  std::unique_ptr<IAudioOutput> audio_;
  // Before the scene too: adapters unsubscribe from it when the scene goes.
  std::unique_ptr<TestMediationService> adService_;
  std::unique_ptr<Scene> scene_;
  std::filesystem::path levelFile_;
};

}  // namespace seeker
