#include "host/world.h"

#include <cmath>

#include "core/log.h"
#include "core/program_state.h"
#include "host/assets.h"
#include "host/level_loader.h"
#include "host/preferences.h"

namespace seeker {

World::World(const ComponentRegistry& registry, WorldOptions options)
    : registry_(registry), options_(std::move(options)), links_(!options_.headless) {
  ProgramState::Reset();
  preferences_ = SqlitePreferences::Open(options_.prefsPath);
  assets_ = CreateFileAssets(options_.dataRoot / "assets");
  audio_ = CreateAudioOutput(options_.audio);
  adService_ = std::make_unique<TestMediationService>(LoadMediationSettings());
  host_.Provide<IPreferences>(preferences_.get());
  host_.Provide<IAssets>(assets_.get());
  host_.Provide<IAudioOutput>(audio_.get());
  host_.Provide<IMediationClient>(adService_.get());
  host_.Provide<DeviceState>(&device_);
  host_.Provide<RenderSettings>(&renderSettings_);
  if (options_.headless) {
    settableClock_ = std::make_unique<SettableWallClock>();
    host_.Provide<IWallClock>(settableClock_.get());
  } else {
    host_.Provide<IWallClock>(&systemClock_);
  }
  host_.Provide<ILinkOpener>(&links_);
  loads_ = std::make_unique<LevelLoads>(registry_, LevelLoadSettings{.levelsDir = options_.dataRoot / "levels",
                                                                     .assetsDir = options_.dataRoot / "assets",
                                                                     .deterministic = options_.headless,
                                                                     .beforeLevel = [this] { renderSettings_ = RenderSettings{}; }});
  host_.Provide<ILevelLoading>(loads_.get());
  camera_ = std::make_unique<HostCamera>(LoadCameraSettings());
  host_.Provide<IGyroscope>(&gyroscope_);
  host_.Provide<ICamera>(camera_.get());
  NewScene();
}

World::~World() {
  scene_.reset();
  loads_.reset();
}

void World::NewScene() {
  scene_.reset();
  camera_->ReleaseAll();
  renderSettings_ = RenderSettings{};
  scene_ = std::make_unique<Scene>(host_, options_.seed);
}

void World::SetSeed(std::uint64_t seed) {
  options_.seed = seed;
  scene_->GetRandom().Seed(seed);
}

void World::OpenPreferences(const std::string& path) {
  auto fresh = SqlitePreferences::Open(path);
  options_.prefsPath = path;
  preferences_ = std::move(fresh);
  host_.Provide<IPreferences>(preferences_.get());
}

void World::LoadLevel(const std::filesystem::path& file) {
  loads_->Abandon();
  NewScene();
  levelFile_ = file;
  levelName_ = LoadLevelFile(*scene_, registry_, assets_.get(), file).name;
}

void World::Reload() {
  loads_->Abandon();
  scene_.reset();
  ProgramState::Reset();
  device_ = DeviceState{};
  gyroscope_.Restart();
  adService_->ResetSession();
  NewScene();
  if (!levelFile_.empty()) levelName_ = LoadLevelFile(*scene_, registry_, assets_.get(), levelFile_).name;
}

void World::Frame(float unscaledDeltaTime) {
  if (std::optional<LevelInfo> started = loads_->AtFrameBoundary(*scene_, assets_.get())) {
    levelFile_ = started->file;
    levelName_ = started->name;
  }
  // First, so that every step of this frame sees the sounds that ended during it.
  audio_->Advance(unscaledDeltaTime);
  // The ad service delivers its events at the frame boundary, on this thread.
  adService_->Advance(unscaledDeltaTime);
  gyroscope_.Advance(unscaledDeltaTime);
  camera_->Advance();
  scene_->Frame(unscaledDeltaTime);
  // The wall clock of a headless run moves on with real frame time (whole ticks).
  if (settableClock_) settableClock_->Advance(static_cast<std::int64_t>(std::llround(double{unscaledDeltaTime} * kTicksPerSecond)));
  DrawOverlay();
}

void World::DrawOverlay() {
  overlay_.BeginDraw();
  scene_->DrawOverlay(overlay_);
}

}  // namespace seeker
