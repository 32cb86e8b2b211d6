#include "host/world.h"

#include "host/replay.h"

#include <cmath>

#include "core/kernel/clock.h"
#include "core/kernel/log.h"
#include "core/kernel/program_state.h"
#include "core/services/asset_store.h"
#include "core/services/camera_set.h"
#include "core/services/render_settings.h"
#include "core/services/visibility.h"
#include "core/services/wall_clock.h"
#include "host/assets.h"
#include "host/level_loader.h"
#include "host/preferences.h"
#include "host/replay.h"

namespace seeker {

namespace {

// A frame's time in whole ticks, cut where the clock would leave the dates it can show
// (years 1 to 9999): a frame of 1e30 seconds, or of no number at all, must not wrap the
// tick count round.
std::int64_t FrameTicks(std::int64_t now, float seconds) {
  const double step = double{seconds} * kTicksPerSecond;
  if (now < 0 || now > kMaxDateTimeTicks || !(step == step)) return 0;
  if (step >= static_cast<double>(kMaxDateTimeTicks - now)) return kMaxDateTimeTicks - now;
  if (step <= static_cast<double>(-now)) return -now;
  return std::llround(step);
}

}  // namespace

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
  if (options_.headless || options_.repeatable) {
    settableClock_ = std::make_unique<SettableWallClock>();
    host_.Provide<IWallClock>(settableClock_.get());
  } else {
    host_.Provide<IWallClock>(&systemClock_);
  }
  host_.Provide<ILinkOpener>(&links_);
  navigation_ = std::make_unique<NavigationMesh>();
  loads_ = std::make_unique<LevelLoads>(registry_, LevelLoadSettings{.levelsDir = options_.dataRoot / "levels",
                                                                     .deterministic = options_.headless || options_.repeatable,
                                                                     .beforeLevel = [this] { ResetLevelState(); },
                                                                     .navigation = navigation_->Settings(),
                                                                     .assets = assets_.get()});
  host_.Provide<ILevelLoading>(loads_.get());
  camera_ = std::make_unique<HostCamera>(LoadCameraSettings());
  host_.Provide<IGyroscope>(&gyroscope_);
  host_.Provide<ICamera>(camera_.get());
  physics_ = std::make_unique<PhysicsWorld>();
  visibility_ = std::make_unique<Visibility>();
  host_.Provide<IPhysics>(physics_.get());
  host_.Provide<INavigation>(navigation_.get());
  host_.Provide<IVisibility>(visibility_.get());
  host_.Provide<CameraSet>(&cameras_);
  host_.Provide<MoveInput>(&moveInput_);
  host_.Provide<PointerState>(&pointer_);
  NewScene();
}

World::~World() {
  scene_.reset();
  loads_.reset();
}

void World::NewScene() {
  scene_.reset();
  ResetLevelState();
  cameras_.cameras.clear();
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
  AfterLoad();
}

void World::ResetLevelState() {
  // The camera feeds of the level that is gone stop and let go of their devices.
  camera_->ReleaseAll();
  if (options_.levelReset) options_.levelReset();
  renderSettings_ = RenderSettings{};
  navigation_->Clear();
  visibility_->Clear();
  moveInput_ = MoveInput{};
}

std::vector<LevelProblem> World::BuildNavigation(BuiltNavigation* built) {
  if (built && built->mesh &&
      built->source.SameColliders(NavigationMesh::GatherFromScene(*scene_, nullptr, /*triangles=*/false))) {
    navigation_->Adopt(*built->mesh);
  } else {
    NavMeshSource source;
    navigation_->BuildForLevel(*scene_, levelFile_, source);
  }
  if (!navigation_->Problem().empty()) return {{levelFile_.string(), "", "", "", navigation_->Problem()}};
  if (!navigation_->Ready()) return {};
  // The loader checked the level before the mesh existed; what needs the mesh is checked now.
  std::vector<LevelProblem> problems;
  for (const Component* c : scene_->AllComponents()) {
    std::vector<std::string> found;
    c->GetType().Validate(*c, found);
    for (std::string& message : found)
      problems.push_back({levelFile_.string(), c->Owner().Path(), c->GetType().Name(), "", std::move(message)});
  }
  return problems;
}

void World::AfterLoad() {
  if (std::vector<LevelProblem> problems = BuildNavigation(); !problems.empty()) {
    NewScene();
    throw LevelError(std::move(problems));
  }
}

SceneObject* World::Tap(Vector2 screenPoint) {
  pointer_.position = screenPoint;
  Camera* camera = Camera::Main(host_);
  if (!camera) return nullptr;
  const Ray ray = camera->ScreenPointToRay(
      screenPoint, Vector2{static_cast<float>(device_.screenWidth), static_cast<float>(device_.screenHeight)});
  RaycastHit hit;
  if (!physics_->Raycast(ray.origin, ray.direction, camera->farClipPlane, hit)) {
    if (recorder_) recorder_->Tap(nullptr, screenPoint);
    return nullptr;
  }
  SceneObject& object = hit.collider->Owner();
  if (recorder_) recorder_->Tap(&object, screenPoint);
  scene_->NotifyTapRelease(object);
  return &object;
}

void World::Reload() {
  loads_->Abandon();
  scene_.reset();
  ProgramState::Reset();
  device_ = DeviceState{};
  gyroscope_.Restart();
  adService_->ResetSession();
  NewScene();
  if (!levelFile_.empty()) {
    levelName_ = LoadLevelFile(*scene_, registry_, assets_.get(), levelFile_).name;
    AfterLoad();
  }
}

void World::Frame(float unscaledDeltaTime) {
  if (recorder_) {
    // A recorded frame runs with the step as the replay reads it back.
    unscaledDeltaTime = recorder_->FrameStep(unscaledDeltaTime);
    recorder_->BeforeFrame(*this);
  }
  if (std::optional<LevelInfo> started = loads_->AtFrameBoundary(*scene_)) {
    levelFile_ = started->file;
    levelName_ = started->name;
    // The old level is gone already: what needs the new level's mesh is reported, not undone.
    std::unique_ptr<BuiltNavigation> built = loads_->TakeBuiltNavigation();
    for (const LevelProblem& p : BuildNavigation(built.get()))
      Log::Error("Level \"" + levelName_ + "\": " + p.ToString());
  }
  // First, so that every step of this frame sees the sounds that ended during it.
  audio_->Advance(unscaledDeltaTime);
  // The ad service delivers its events at the frame boundary, on this thread.
  adService_->Advance(unscaledDeltaTime);
  gyroscope_.Advance(unscaledDeltaTime);
  camera_->Advance();
  scene_->Frame(unscaledDeltaTime);
  // Between frames: contacts, then visibility, then the paths asked for meanwhile.
  physics_->Step(*scene_);
  visibility_->Step(*scene_, cameras_);
  navigation_->PlanRequested();
  moveInput_.look = Vector2{};
  // The wall clock of a headless run moves on with real frame time (whole ticks).
  if (settableClock_) settableClock_->Advance(FrameTicks(settableClock_->UtcNowTicks(), unscaledDeltaTime));
  DrawOverlay();
  if (recorder_) recorder_->AfterFrame(*this);
}

void World::DrawOverlay() {
  overlay_.BeginDraw();
  scene_->DrawOverlay(overlay_);
}

}  // namespace seeker
