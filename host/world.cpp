#include "host/world.h"

#include "core/log.h"
#include "core/program_state.h"
#include "host/assets.h"
#include "host/level_loader.h"
#include "host/preferences.h"

namespace seeker {

World::World(const ComponentRegistry& registry, WorldOptions options)
    : registry_(registry), options_(std::move(options)) {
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
  host_.Provide<MoveInput>(&moveInput_);
  NewScene();
}

World::~World() { scene_.reset(); }

void World::NewScene() {
  scene_.reset();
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
  NewScene();
  levelFile_ = file;
  LoadLevelFile(*scene_, registry_, assets_.get(), file);
}

void World::Reload() {
  scene_.reset();
  ProgramState::Reset();
  device_ = DeviceState{};
  moveInput_ = MoveInput{};
  adService_->ResetSession();
  NewScene();
  if (!levelFile_.empty()) LoadLevelFile(*scene_, registry_, assets_.get(), levelFile_);
}

void World::Frame(float unscaledDeltaTime) {
  // First, so that every step of this frame sees the sounds that ended during it.
  audio_->Advance(unscaledDeltaTime);
  // The ad service delivers its events at the frame boundary, on this thread.
  adService_->Advance(unscaledDeltaTime);
  scene_->Frame(unscaledDeltaTime);
}

}  // namespace seeker
