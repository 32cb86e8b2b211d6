/*
 * Steps small worlds and scenes frame by frame and checks what level loads, links, the loading
 * screen, click buttons, growing lava and particle systems leave behind. The level-load tests run
 * a real World on JSON files written for them: a request only starts an operation, and the swap
 * comes at a later frame boundary, so frames must run before a result can be read. The Flow tests
 * put a recording loader in its place, whose operations end only when the test finishes them. Log
 * capture is shared by the whole process, so a test that starts it also stops it.
 */
#include <gtest/gtest.h>

#include <limits>

#include <filesystem>
#include <fstream>
#include <string>

#include "ads/ads_fixture.h"
#include "app/lib/registry.h"
#include "core/components/particles.h"
#include "flow/loading_screen.h"
#include "flow/visual_effects.h"
#include "host/camera.h"
#include "host/level_names.h"
#include "host/link_opener.h"
#include "host/world.h"
#include "support/level_folder.h"

namespace seeker::testing {
namespace {

// ------------------------------------------------------------------ level loads by name

class LevelLoadsTest : public ::testing::Test {
 protected:
  // Writes the three levels before the world exists, then loads "first" and runs one frame, so
  // each test begins with a level already running. "first" holds one object that asks to be kept
  // and one that does not; "broken" names a field, txet, that makes its load fail.
  void SetUp() override {
    Log::StartCapture();
    Write("first", R"({"objects": [{"name": "Kept", "components": [{"type": "LoadingScreen", "fields":
        {"dontDestroy": true, "loadingScreen": "Kept/Overlay", "loadingLabel": "Kept/Overlay/Label:TextLabel"}}],
        "children": [{"name": "Overlay", "active": false, "children": [{"name": "Label",
        "components": [{"type": "TextLabel"}]}]}]}, {"name": "FirstOnly"}]})");
    Write("second", R"({"objects": [{"name": "SecondOnly"}]})");
    Write("broken", R"({"objects": [{"name": "Bad", "components": [{"type": "TextLabel", "fields": {"txet": 1}}]}]})");
    WorldOptions options;
    options.dataRoot = root;
    world = std::make_unique<World>(GameRegistry(), options);
    world->LoadLevel(root / "levels" / "first.json");
    world->Frame(kStep);
  }
  // The world goes first, while the log is still captured, so whatever it logs on the way out
  // stays off the test output.
  void TearDown() override {
    world.reset();
    Log::StopCapture();
  }
  void Write(const std::string& name, const std::string& text) { folder.Write(name, text); }
  static constexpr float kStep = 1.0f / 60;
  LevelFolder folder{"seeker_loads"};
  const std::filesystem::path& root = folder.root;
  std::unique_ptr<World> world;
};

TEST_F(LevelLoadsTest, ReplacesTheLevelAtTheSecondBoundaryKeepingKeptObjects) {
  // The first frame after the request still runs the old level with the loading screen up; the
  // second one starts with the new level. The repeated request returns the same operation, so only
  // one swap follows.
  auto load = world->Loads().LoadLevelAsync("second");
  EXPECT_EQ(world->Loads().LoadLevelAsync("second"), load);
  EXPECT_TRUE(world->Loads().IsLoadingLevel());
  world->Frame(kStep);
  EXPECT_TRUE(world->Loads().IsLoadingLevel());
  EXPECT_FALSE(load->IsDone());
  EXPECT_NE(world->GetScene().FindPath("FirstOnly"), nullptr);
  EXPECT_TRUE(LoadingScreen::Instance->isShown);
  world->Frame(kStep);
  EXPECT_TRUE(load->IsDone());
  EXPECT_FALSE(world->Loads().IsLoadingLevel());
  EXPECT_EQ(world->LevelName(), "second");
  EXPECT_EQ(world->GetScene().FindPath("FirstOnly"), nullptr);
  EXPECT_NE(world->GetScene().FindPath("SecondOnly"), nullptr);
  ASSERT_NE(world->GetScene().FindPath("Kept"), nullptr);
  EXPECT_FALSE(LoadingScreen::Instance->isShown);
  // A reload starts the level that runs now.
  world->Reload();
  EXPECT_NE(world->GetScene().FindPath("SecondOnly"), nullptr);
}

// A request joins a pending load of the same level only when it is the last one asked
// for: after a load of another level it is a load of its own, and the last word wins.
TEST_F(LevelLoadsTest, ALoadAskedForAfterAnotherLevelIsALoadOfItsOwn) {
  auto second = world->Loads().LoadLevelAsync("second");
  EXPECT_EQ(world->Loads().LoadLevelAsync("second"), second);
  auto first = world->Loads().LoadLevelAsync("first");
  auto again = world->Loads().LoadLevelAsync("second");
  EXPECT_NE(again, second);
  // The limit of 12 frames turns a load that never ends into failed checks below instead of a test
  // that hangs.
  for (int i = 0; i < 12 && world->Loads().IsLoadingLevel(); ++i) world->Frame(kStep);
  EXPECT_TRUE(second->IsDone() && first->IsDone() && again->IsDone());
  EXPECT_EQ(world->LevelName(), "second");
}

// A feed the old level opened would go on capturing, holding its device, with
// nothing left to show it.
TEST_F(LevelLoadsTest, CameraFeedsOfTheLevelThatGoesAreDropped) {
  HostCamera& cameras = world->DeviceCameras();
  cameras.Settings().device = "test";
  CameraTexture* feed = cameras.CreateTexture(HostCamera::kTestPatternName, 64, 48, 24);
  ASSERT_NE(feed, nullptr);
  // The level swap destroys the feed, so the raw pointer must not be used after it. The handle can
  // still be asked, because it reads empty once its object is gone.
  const Handle<CameraTexture> held(feed);
  feed->Play();
  ASSERT_EQ(cameras.Textures().size(), 1u);
  world->Loads().LoadLevelAsync("second");
  world->Frame(kStep);
  EXPECT_EQ(cameras.Textures().size(), 1u) << "the old level still runs";
  world->Frame(kStep);
  EXPECT_EQ(world->LevelName(), "second");
  EXPECT_TRUE(cameras.Textures().empty());
  EXPECT_FALSE(held) << "handles to it read empty";
}

// A held load stays in progress for its seconds of real time from the frame of its request,
// and ends at the first boundary after them; a hold shorter than a frame changes nothing.
struct HoldCase {
  // A load takes at least two frames; beyond that it takes the steps needed to cover the hold,
  // plus the frame that starts with the new level. Half a second at 1/60 is 30 steps, so 31
  // frames. One second at 0.3 needs 4 steps, since 3 reach only 0.9, so 5 frames, the same as 4
  // steps of 0.25 give.
  double seconds;
  float step;
  int framesUntilSwap;  // counting the frame that starts with the new level
};

class HeldLoad : public LevelLoadsTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(HeldLoad, StaysInProgressForItsHoldThenEndsAtTheNextBoundary) {
  const HoldCase c = GetParam();
  world->Loads().HoldNextLoad(c.seconds);
  auto load = world->Loads().LoadLevelAsync("second");
  int frames = 0;
  // The level name is checked before every frame, so a swap that came early would show even if the
  // frame count matched. The limit of 1000 lies well above the longest case, 181 frames.
  while (world->Loads().IsLoadingLevel() && frames < 1000) {
    EXPECT_EQ(world->LevelName(), "first");
    world->Frame(c.step);
    ++frames;
  }
  EXPECT_EQ(frames, c.framesUntilSwap);
  EXPECT_TRUE(load->IsDone());
  EXPECT_EQ(world->LevelName(), "second");

  // The hold was that load's alone.
  world->Loads().LoadLevelAsync("first");
  // Two frames are the count of an unheld load, so a hold left over from the first load would keep
  // "second" running here.
  world->Frame(c.step);
  world->Frame(c.step);
  EXPECT_EQ(world->LevelName(), "first");
}

INSTANTIATE_TEST_SUITE_P(Holds, HeldLoad,
                         ::testing::Values(HoldCase{0, 1.0f / 60, 2}, HoldCase{0.01, 1.0f / 60, 2},
                                           HoldCase{0.5, 1.0f / 60, 31}, HoldCase{3, 1.0f / 60, 181},
                                           HoldCase{1, 0.25f, 5}, HoldCase{1, 0.3f, 5}));

TEST_F(LevelLoadsTest, AHoldWaitsForALoadOfItsOwnAndCanBeTakenBack) {
  auto first = world->Loads().LoadLevelAsync("second");
  // The hold is set after the request, so it is meant for the next new load. Asking for "second"
  // again only joins the pending one and must not use the hold up, which is why NextHold still
  // gives 1 after the swap.
  world->Loads().HoldNextLoad(1);
  EXPECT_EQ(world->Loads().LoadLevelAsync("second"), first) << "joins the pending load";
  world->Frame(kStep);
  world->Frame(kStep);
  EXPECT_EQ(world->LevelName(), "second") << "the joined load was not held";
  EXPECT_EQ(world->Loads().NextHold(), 1);
  // A hold of zero takes the waiting one back; otherwise the load of "first" would need a full
  // second instead of two frames.
  world->Loads().HoldNextLoad(0);
  world->Loads().LoadLevelAsync("first");
  world->Frame(kStep);
  world->Frame(kStep);
  EXPECT_EQ(world->LevelName(), "first");
}

class RefusedLoad : public LevelLoadsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedLoad, IsReportedAndLeavesTheCurrentLevelRunning) {
  auto load = world->Loads().LoadLevelAsync(GetParam());
  world->Frame(kStep);
  world->Frame(kStep);
  // Done means only that the operation is over, not that it worked: a refused load ends as well,
  // and LastProblems and the log tell the difference.
  EXPECT_TRUE(load->IsDone());
  EXPECT_EQ(world->LevelName(), "first");
  EXPECT_NE(world->GetScene().FindPath("FirstOnly"), nullptr);
  EXPECT_FALSE(world->Loads().LastProblems().empty());
  bool logged = false;
  for (const LogLine& l : Log::Captured())
    logged |= l.level == LogLevel::Error && l.text.find("not loaded") != std::string::npos;
  EXPECT_TRUE(logged);
}

// The first two names fail on a bad field and on a file that does not exist. "../levels/second"
// would lead to a file that does exist, so it has to be refused for the form of the name, not
// because nothing is found.
INSTANTIATE_TEST_SUITE_P(Names, RefusedLoad,
                         ::testing::Values("broken", "nowhere", "", "../levels/second", "sub/second", "a\\b"));

TEST(LevelNames, ResolveToFilesUnderTheLevelsFolderOnly) {
  const std::filesystem::path levels = std::filesystem::path(SEEKER_SOURCE_DIR) / "levels";
  EXPECT_EQ(ResolveLevelName(levels, "menu"), levels / "menu.json");
  EXPECT_THROW(ResolveLevelName(levels, ".."), LevelError);
  // Taken as a path this leads back to the levels folder itself, so a name that begins with a real
  // file name is still refused.
  EXPECT_THROW(ResolveLevelName(levels, "menu.json/.."), LevelError);
}

// ------------------------------------------------------------------ links

TEST(Links, OnlyHttpAndHttpsWithAHostOpen) {
  for (const char* good : {"http://example.org", "https://example.org/a?b=c", "HTTPS://Example.org"})
    EXPECT_TRUE(IsOpenableLink(good)) << good;
  for (const char* bad : {"", "file:///etc/passwd", "javascript:alert(1)", "https://", "https:///x", "ftp://x",
                          "https://a b", "https://a\nb", "-https://x", " https://x", "httpsx://x"})
    EXPECT_FALSE(IsOpenableLink(bad)) << bad;
  Log::StartCapture();
  // Built with false, the opener still checks and records links; the test further down builds it
  // with true, where it tries to start xdg-open.
  LinkOpener links(false);
  links.OpenURL("mailto:someone@example.org");
  links.OpenURL("https://example.org");
  EXPECT_EQ(links.Opened(), std::vector<std::string>{"https://example.org"});
  ASSERT_FALSE(Log::Captured().empty());
  EXPECT_EQ(Log::Captured().front().level, LogLevel::Warning);
  Log::StopCapture();
}

// A refused link is quoted on the log: a newline in it must not start a line of its own.
TEST(Links, ARefusedLinkIsOneCutLineAndAHugeOneIsRefused) {
  Log::StartCapture();
  LinkOpener links(false);
  links.OpenURL("https://a\n[error] forged line");
  const std::string huge = "https://example.org/" + std::string(200'000, 'a');
  links.OpenURL(huge);
  EXPECT_TRUE(links.Opened().empty());
  const std::vector<LogLine> lines = Log::TakeCaptured();
  Log::StopCapture();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "Link refused (only http and https links open): https://a\\n[error] forged line");
  EXPECT_NE(lines[1].text.find("longer than 8192 bytes"), std::string::npos);
  EXPECT_LE(lines[1].text.size(), kMaxLogLineBytes + 20);
  const std::size_t whole = std::string_view("Link refused (longer than 8192 bytes): ").size() + huge.size();
  EXPECT_TRUE(lines[1].text.ends_with("... (" + std::to_string(whole) + " bytes)")) << lines[1].text.substr(1990);
}

TEST(Links, ALinkWhoseHandlerDoesNotStartIsNotCountedAsOpened) {
  const char* oldPath = std::getenv("PATH");
  // Copied into a string because the pointer from getenv may no longer be valid once setenv has
  // changed the variable.
  const std::string saved = oldPath ? oldPath : "";
  ::setenv("PATH", "/nonexistent-seeker-path", 1);
  Log::StartCapture();
  LinkOpener links(true);
  links.OpenURL("https://example.org");
  const std::vector<LogLine> lines = Log::TakeCaptured();
  Log::StopCapture();
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_TRUE(links.Opened().empty());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].text.find("Could not start xdg-open"), std::string::npos) << lines[0].text;
}

// ------------------------------------------------------------------ loading screen, clicks, effects

class Flow : public AdsFixture {
 protected:
  // The base fixture is set up first; then the recording loader and an opener that starts nothing
  // are provided on its host, where the components under test find them.
  void SetUp() override {
    AdsFixture::SetUp();
    host.Provide<ILevelLoading>(&loads);
    host.Provide<ILinkOpener>(&links);
  }
  // Builds a loading screen with its overlay and label, all wired inside one batch. When it
  // returns, the overlay is already hidden and the label reads "Loading" without a frame having
  // run, so the references must be set before the batch ends.
  LoadingScreen& Screen(bool keep, const char* name = "Loading") {
    scene->BeginBatch();
    SceneObject& o = scene->CreateObject(name);
    LoadingScreen& s = o.AddComponent<LoadingScreen>();
    s.dontDestroy = keep;
    SceneObject& overlay = scene->CreateObject("Overlay", &o);
    s.loadingScreen = &overlay;
    s.loadingLabel = &scene->CreateObject("Label", &overlay).AddComponent<TextLabel>();
    scene->EndBatch();
    return s;
  }
  // Records each request and hands out a new operation that stays unfinished. Unlike the real
  // loader it never joins two requests for the same level, so requests counts every call. Callers
  // get a const operation; the test keeps the writable one in current and ends the load with
  // Finish.
  struct FakeLoads : ILevelLoading {
    std::shared_ptr<const LoadOperation> LoadLevelAsync(std::string_view name) override {
      requests.emplace_back(name);
      current = std::make_shared<LoadOperation>();
      return current;
    }
    bool IsLoadingLevel() const override { return current && !current->IsDone(); }
    std::vector<std::string> requests;
    std::shared_ptr<LoadOperation> current;
  } loads;
  LinkOpener links{false};
};

TEST_F(Flow, AKeptLoadingScreenServesTheRunAndLaterOnesRemoveThemselves) {
  LoadingScreen& first = Screen(true);
  EXPECT_FALSE(first.loadingScreen->ActiveSelf());
  EXPECT_EQ(first.loadingLabel->Text(), "Loading");
  // Held by a handle, not a reference, because this second screen removes itself, object and all,
  // by the end of the next step.
  Handle<LoadingScreen> second = &Screen(true, "Loading2");
  Step();
  EXPECT_EQ(LoadingScreen::Instance.Get(), &first);
  EXPECT_FALSE(second);
  EXPECT_EQ(scene->FindPath("Loading2"), nullptr);
  EXPECT_TRUE(first.Owner().KeepAcrossLevels());
}

TEST_F(Flow, ALoadButtonLoadsAndAsksForOneInterstitialPerPacingPeriod) {
  scene->BeginBatch();
  auto& facade = scene->CreateObject("Ads").AddComponent<AdsManager>();
  facade.timeBetweenIntBanner = 60;
  auto& provider = scene->CreateObject("Provider").AddComponent<FakeAds>();
  scene->EndBatch();
  provider.InitAds();
  LoadingScreen& screen = Screen(false);
  auto& button = scene->CreateObject("Play").AddComponent<LoadLevelOnClickAsync>();
  // With the level name still empty, a click must neither load nor use up the interstitial of the
  // pacing period; the show counted after the next click depends on that.
  button.OnClick();
  EXPECT_TRUE(loads.requests.empty());
  EXPECT_EQ(provider.interstitialShows, 0);
  button.levelName = "spine";
  button.OnClick();
  EXPECT_EQ(loads.requests.size(), 1u);
  EXPECT_EQ(provider.interstitialShows, 1);

  // The dots, on real time, at time scale 0, while the load runs.
  scene->GetTime().timeScale = 0;
  // No dot has appeared after 0.5 seconds, and one has by 1.1. Game time stands still at scale 0,
  // so a label driven by it would never change.
  Step(0.5f);
  EXPECT_TRUE(screen.isShown);
  EXPECT_EQ(screen.loadingLabel->Text(), "Loading");
  Step(0.5f);
  Step(0.1f);
  EXPECT_EQ(screen.loadingLabel->Text(), "Loading.");
  loads.current->Finish();
  Step(0.1f);
  EXPECT_FALSE(screen.isShown);
  EXPECT_EQ(screen.loadingLabel->Text(), "Loading");
  // Runs on after the load has ended: a label routine still alive would add dots again.
  Run(5);
  EXPECT_EQ(screen.loadingLabel->Text(), "Loading");

  // Each click loads; within one pacing period only the first asks the provider for an interstitial.
  button.OnClick();
  EXPECT_EQ(loads.requests.size(), 2u);
  EXPECT_EQ(provider.interstitialShows, 1);
}

TEST_F(Flow, ALinkButtonOffForThisPlatformIsNeverActiveInAFrame) {
  scene->BeginBatch();
  auto& hidden = scene->CreateObject("Store").AddComponent<OpenUrl>();
  hidden.android = false;
  auto& shown = scene->CreateObject("Site").AddComponent<OpenUrl>();
  // The click reaches the opener given by the fixture, which records the link without starting a
  // browser.
  shown.andoidURL = "https://example.org";
  scene->EndBatch();
  Step();
  EXPECT_FALSE(hidden.Owner().ActiveSelf());
  shown.OnClick();
  EXPECT_EQ(links.Opened().size(), 1u);
}

struct LavaCase {
  const char* name;
  Vector3 startScale;
  Vector3 growth;
  float seconds;
  Vector3 endScale;
  bool complete;
  friend void PrintTo(const LavaCase& c, std::ostream* os) { *os << c.name; }
};
class Lava : public AdsFixture, public ::testing::WithParamInterface<LavaCase> {};

TEST_P(Lava, GrowsClampedToItsBordersAndCompletesOnlyAtThem) {
  const LavaCase& c = GetParam();
  scene->BeginBatch();
  SceneObject& o = scene->CreateObject("Lava");
  o.GetTransform().SetLocalScale(c.startScale);
  auto& renderer = o.AddComponent<MeshRenderer>();
  auto& lava = o.AddComponent<MoveTileTexture>();
  lava.growthVector = c.growth;
  scene->EndBatch();
  // Adding a half before the cast rounds to the nearest frame count: 0.9 seconds gives 9 frames
  // even if the float product falls just under 9.
  for (int i = 0; i < static_cast<int>(c.seconds * 10 + 0.5f); ++i) scene->Frame(0.1f);
  const Vector3 s = o.GetTransform().LocalScale();
  EXPECT_NEAR(s.x, c.endScale.x, 1e-4);
  EXPECT_NEAR(s.y, c.endScale.y, 1e-4);
  EXPECT_NEAR(s.z, c.endScale.z, 1e-4);
  EXPECT_EQ(lava.growthComplete, c.complete);
  // A copy, taken before one more frame, to compare with: the texture goes on sliding until the
  // growth is complete and then stands still.
  const Vector2 offset = renderer.material.mainTextureOffset;
  scene->Frame(0.1f);
  if (c.complete) EXPECT_EQ(renderer.material.mainTextureOffset.x, offset.x);
  else EXPECT_GT(renderer.material.mainTextureOffset.x, offset.x);
}

// Each frame of 0.1 seconds adds the growth vector once, up to borders of 10, 2 and 10. In
// Defaults, x and z go from 1 to 10 in 9 frames while the height is already 2, so all three match
// and growth completes. With a height of 1 and no upward growth the sides stop at 10, but the
// height never reaches 2, so it never completes.
INSTANTIATE_TEST_SUITE_P(Cases, Lava,
                         ::testing::Values(LavaCase{"Defaults", {1, 2, 1}, {1, 0, 1}, 0.9f, {10, 2, 10}, true},
                                           LavaCase{"OtherHeightNeverCompletes", {1, 1, 1}, {1, 0, 1}, 2, {10, 1, 10}, false},
                                           LavaCase{"AboveABorderIsCut", {30, 2, 1}, {0, 0, 1}, 0.1f, {10, 2, 2}, false},
                                           LavaCase{"ShrinkingStopsAtZero", {1, 2, 1}, {-1, 0, -1}, 1, {0, 2, 0}, false},
                                           LavaCase{"RisesAsFastAsItSpreads", {1, 0.5f, 1}, {1, 1, 1}, 0.1f, {2, 1.5f, 2}, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Flow, PausedParticlesAdvanceOnRealTimeWithTheirChildren) {
  scene->BeginBatch();
  SceneObject& o = scene->CreateObject("Sparks");
  auto& system = o.AddComponent<ParticleSystem>();
  auto& renderer = o.AddComponent<ParticleSystemRenderer>();
  // Only the parent gets this component; the child moves because the parent advances its children.
  // Ten frames of 0.1 bring both to 1.0, so neither is advanced twice.
  o.AddComponent<ParticleNoTimeScale>();
  auto& child = scene->CreateObject("Embers", &o).AddComponent<ParticleSystem>();
  system.children.emplace_back(&child);
  scene->EndBatch();
  EXPECT_EQ(renderer.sortingOrder, 1);
  scene->GetTime().timeScale = 0;
  for (int i = 0; i < 10; ++i) scene->Frame(0.1f);
  EXPECT_NEAR(system.SystemTime(), 1.0, 1e-4);
  EXPECT_NEAR(child.SystemTime(), 1.0, 1e-4);
  EXPECT_EQ(system.ParticleCount(), 10);  // 10 a second, one second of life
  // The first flag chooses whether children advance too, the second whether the system starts
  // over. Here the child stays at 1.0; the next call restarts the parent, so it stands at 0.1 with
  // 0.1 * 10 = 1 particle.
  system.Simulate(0.5f, false, false);
  EXPECT_NEAR(child.SystemTime(), 1.0, 1e-4);
  system.Simulate(0.1f, true, true);
  EXPECT_NEAR(system.SystemTime(), 0.1, 1e-4);
  EXPECT_EQ(system.ParticleCount(), 1);
  // At any scale above zero tested here the system is back on game time: ten frames add 10 * 0.1 *
  // 0.01 = 0.01, giving 0.11. Real time would have given 1.1.
  scene->GetTime().timeScale = 0.01f;
  for (int i = 0; i < 10; ++i) scene->Frame(0.1f);
  EXPECT_NEAR(system.SystemTime(), 0.11, 1e-4);
}

// Child systems that lead back to the first would advance one another for ever: a
// level is refused for them, and set up so at run time each still advances once.
TEST_F(Flow, ParticleSystemsThatLeadBackToThemselvesAreRefusedAndNeverRecurse) {
  std::vector<std::string> problems;
  Host plain;
  Scene level(plain);
  auto& a = level.CreateObject("A").AddComponent<ParticleSystem>();
  auto& b = level.CreateObject("B").AddComponent<ParticleSystem>();
  a.children.emplace_back(&b);
  ParticleSystem::StaticType().Validate(a, problems);
  EXPECT_TRUE(problems.empty()) << "a child is no loop";
  b.children.emplace_back(&a);
  // Validate adds to the list it is given, and the list was empty after the first call, so the one
  // entry comes from the loop just closed.
  ParticleSystem::StaticType().Validate(a, problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], "children: the child systems lead back to this one");

  // The call reaches b through a, and b leads back to a; a second pass over a would show as 1.0.
  a.Simulate(0.5f);
  EXPECT_NEAR(a.SystemTime(), 0.5, 1e-6);
  EXPECT_NEAR(b.SystemTime(), 0.5, 1e-6);
}

// However high the rate, a frame emits at most what there is room for, at once.
TEST_F(Flow, AHugeEmissionRateFillsTheSystemAndGoesOn) {
  scene->BeginBatch();
  auto& system = scene->CreateObject("Burst").AddComponent<ParticleSystem>();
  system.emissionRate = 3e9f;
  system.maxParticles = 50;
  scene->EndBatch();
  scene->Frame(0.1f);
  scene->Frame(0.1f);
  EXPECT_EQ(system.ParticleCount(), 50);
  // Infinity times the frame time is still infinite, and C++ leaves its conversion to an integer
  // undefined, so the number to emit has to be limited to the free room before it is converted.
  system.emissionRate = std::numeric_limits<float>::infinity();
  scene->Frame(0.1f);
  EXPECT_EQ(system.ParticleCount(), 50);
}

}  // namespace
}  // namespace seeker::testing
