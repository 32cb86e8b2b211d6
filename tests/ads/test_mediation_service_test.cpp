// The test-mode ad service on its own, as the adapter and a scenario see it.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>

#include <sys/stat.h>

#include "ads_fixture.h"
#include "app/lib/registry.h"
#include "host/regular_file.h"
#include "host/world.h"
#include "support/make_fifo.h"

namespace seeker::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr auto kInterstitial = MediationAdFormat::Interstitial;
constexpr auto kRewarded = MediationAdFormat::Rewarded;
constexpr const char* kUnit = "unit";

/// Records each event the service delivers, by a short name.
class TestMediationServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramState::Reset();
    Log::StartCapture();
    Record(service.OnSdkInitialized, "started");
    Record(service.OnInterstitialLoaded, "interstitial loaded");
    Record(service.OnInterstitialLoadFailed, "interstitial failed");
    Record(service.OnInterstitialDisplayed, "interstitial displayed");
    Record(service.OnInterstitialDisplayFailed, "interstitial display failed");
    Record(service.OnInterstitialHidden, "interstitial hidden");
    Record(service.OnRewardedLoaded, "rewarded loaded");
    Record(service.OnRewardedDisplayed, "rewarded displayed");
    Record(service.OnRewardedHidden, "rewarded hidden");
    Record(service.OnRewardedReceivedReward, "rewarded reward");
    // A second subscriber on the same event keeps the error code, because the handler made by
    // Record drops its arguments.
    service.OnInterstitialLoadFailed.Subscribe(
        [this](const std::string&, const MediationErrorInfo& e) { lastError = e.code; });
    service.OnInterstitialDisplayFailed.Subscribe(
        [this](const std::string&, const MediationErrorInfo& e, const MediationAdInfo&) { lastError = e.code; });
  }
  void TearDown() override { Log::StopCapture(); }

  // The argument pack lets one template fit events of any signature. The name is captured by value
  // because the parameter is gone by the time an event arrives.
  template <class... A>
  void Record(MediationEvent<A...>& event, std::string name) {
    event.Subscribe([this, name](A...) { events.push_back(name); });
  }
  void StartService() {
    service.SetSdkKey("key");
    service.InitializeSdk();
    // Advancing by zero delivers the started event without moving the clock. The record is then
    // cleared, so tests list only the events they cause.
    service.Advance(0);
    events.clear();
  }
  /// Starts, loads one ad of `format` and shows it.
  void ShowOne(MediationAdFormat format) {
    StartService();
    if (format == kInterstitial) {
      service.LoadInterstitial(kUnit);
      // Half a second is enough for a load at the default latency. Showing any earlier would find
      // no ad ready.
      service.Advance(0.5f);
      service.ShowInterstitial(kUnit, {}, {});
    } else {
      service.LoadRewardedAd(kUnit);
      service.Advance(0.5f);
      service.ShowRewardedAd(kUnit, {}, {});
    }
    // Delivers the displayed event, then forgets it together with the loaded one, so a test starts
    // with the ad on screen and an empty record.
    service.Advance(0);
    events.clear();
  }

  TestMediationService service;
  std::vector<std::string> events;
  // Holds the code of the latest interstitial load or display failure. Rewarded failures are not
  // recorded here.
  MediationErrorCode lastError = MediationErrorCode::Unspecified;
};

TEST_F(TestMediationServiceTest, StartedEventComesAtTheNextBoundaryNotInsideTheCall) {
  service.SetSdkKey("key");
  service.InitializeSdk();
  EXPECT_THAT(events, IsEmpty());
  // The event is already queued when the call returns, and only its delivery waits for the
  // boundary.
  EXPECT_EQ(service.PendingEvents(), 1u);
  service.DeliverEvents();
  EXPECT_THAT(events, ElementsAre("started"));
}

TEST_F(TestMediationServiceTest, LoadCompletesAfterItsLatencyOfRealTime) {
  StartService();
  service.SetLoadLatency(kInterstitial, 1);
  service.LoadInterstitial(kUnit);
  EXPECT_EQ(service.LoadStateOf(kInterstitial), TestAdLoadState::Loading);
  // Nine steps of 0.1 reach 0.9 of the 1 second latency, so nothing may arrive yet. The tenth step
  // below completes it.
  for (int i = 0; i < 9; ++i) service.Advance(0.1f);
  EXPECT_THAT(events, IsEmpty());
  EXPECT_FALSE(service.IsInterstitialReady(kUnit));
  service.Advance(0.1f);
  EXPECT_THAT(events, ElementsAre("interstitial loaded"));
  EXPECT_TRUE(service.IsInterstitialReady(kUnit));
  // An ad is ready only for the unit it was loaded for.
  EXPECT_FALSE(service.IsInterstitialReady("other unit"));
}

// One scripted first load and the unscripted load after it. The code is compared only when the
// first load is expected to fail.
struct OutcomeCase {
  const char* name;
  void (*script)(TestMediationService&);
  bool fills;
  MediationErrorCode code;
  bool nextFills;  ///< the load after it, by fill alone
  // GoogleTest finds this function by argument lookup and prints the case name instead of the raw
  // bytes of the struct.
  friend void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }
};

class LoadOutcome : public TestMediationServiceTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(LoadOutcome, FollowsFillAndScripts) {
  StartService();
  // The script runs after the service has started and before the first load, so that load is the
  // one it affects.
  GetParam().script(service);
  service.LoadInterstitial(kUnit);
  service.Advance(0.5f);
  EXPECT_EQ(service.IsInterstitialReady(kUnit), GetParam().fills);
  if (!GetParam().fills) {
    EXPECT_EQ(lastError, GetParam().code);
  }

  // Nothing is scripted again. A lasting SetFill still applies here, while a FailNextLoad or
  // CompleteNextLoad has been spent by the first load.
  service.LoadInterstitial(kUnit);
  service.Advance(0.5f);
  EXPECT_EQ(service.IsInterstitialReady(kUnit), GetParam().nextFills) << "a script applies to one load only";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadOutcome,
    ::testing::Values(
        OutcomeCase{"NoFillByDefaultCode", [](TestMediationService& s) { s.SetFill(kInterstitial, false); }, false,
                    MediationErrorCode::NoFill, false},
        OutcomeCase{"NoFillWithNamedCode",
                    [](TestMediationService& s) { s.SetFill(kInterstitial, false, MediationErrorCode::NetworkError); },
                    false, MediationErrorCode::NetworkError, false},
        OutcomeCase{"FailNextLoad",
                    [](TestMediationService& s) { s.FailNextLoad(kInterstitial, MediationErrorCode::NetworkTimeout); },
                    false, MediationErrorCode::NetworkTimeout, true},
        OutcomeCase{"CompleteNextLoadDespiteNoFill",
                    [](TestMediationService& s) {
                      // Fill is off, but the one-time completion wins for the first load. The
                      // second falls back to no fill, and the ad that was ready before is no
                      // longer offered.
                      s.SetFill(kInterstitial, false);
                      s.CompleteNextLoad(kInterstitial);
                    },
                    true, MediationErrorCode::Unspecified, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TestMediationServiceTest, LoadBeforeTheServiceStartedFailsNotInitialized) {
  // StartService is left out on purpose. The load is still accepted and reports its failure as an
  // event.
  service.LoadInterstitial(kUnit);
  service.Advance(0.5f);
  EXPECT_THAT(events, ElementsAre("interstitial failed"));
  EXPECT_EQ(lastError, MediationErrorCode::NotInitialized);
}

TEST_F(TestMediationServiceTest, RewardedVideoWatchedToTheEndReportsRewardThenHidden) {
  StartService();
  service.LoadRewardedAd(kUnit);
  service.Advance(0.5f);
  service.ShowRewardedAd(kUnit, {}, {});
  service.Advance(0);
  ASSERT_TRUE(service.WatchRewardedToEnd());
  // Both closing events arrive at this one boundary, the reward before the hidden event, so a
  // handler knows about the reward when the ad closes.
  service.Advance(0);
  EXPECT_THAT(events, ElementsAre("rewarded loaded", "rewarded displayed", "rewarded reward", "rewarded hidden"));
  EXPECT_FALSE(service.Shown().has_value());
  // Showing consumes the loaded ad, so another video needs a new load.
  EXPECT_FALSE(service.IsRewardedAdReady(kUnit)) << "a shown ad is used up";
}

TEST_F(TestMediationServiceTest, RewardedVideoClosedEarlyReportsHiddenOnly) {
  ShowOne(kRewarded);
  // Hiding is tied to the kind of ad: with a rewarded ad on screen the call returns false and
  // changes nothing.
  EXPECT_FALSE(service.HideShownInterstitial()) << "no interstitial is shown";
  ASSERT_TRUE(service.CloseRewardedEarly());
  service.Advance(0);
  EXPECT_THAT(events, ElementsAre("rewarded hidden"));
  // The ad is already gone, so a second close reports false.
  EXPECT_FALSE(service.CloseRewardedEarly());
}

TEST_F(TestMediationServiceTest, ShownAdIsReadableWithItsKindUnitAndStart) {
  StartService();
  service.LoadInterstitial(kUnit);
  service.Advance(2);
  service.ShowInterstitial(kUnit, {}, {});
  // The shown ad can be read as soon as the call returns, before the displayed event has been
  // delivered.
  ASSERT_TRUE(service.Shown().has_value());
  EXPECT_EQ(service.Shown()->format, kInterstitial);
  EXPECT_EQ(service.Shown()->adUnitId, kUnit);
  // The start is the service clock at the moment of showing: 0 after StartService, then 2 from the
  // single Advance.
  EXPECT_DOUBLE_EQ(service.Shown()->since, 2);
  service.Advance(0);
  ASSERT_TRUE(service.HideShownInterstitial());
  service.Advance(0);
  EXPECT_THAT(events, ElementsAre("interstitial loaded", "interstitial displayed", "interstitial hidden"));
}

TEST_F(TestMediationServiceTest, ScriptedDisplayFailureUsesTheAdUp) {
  StartService();
  service.LoadInterstitial(kUnit);
  service.Advance(0.5f);
  service.FailNextDisplay(kInterstitial, MediationErrorCode::InternalError);
  service.ShowInterstitial(kUnit, {}, {});
  service.Advance(0);
  EXPECT_THAT(events, ElementsAre("interstitial loaded", "interstitial display failed"));
  EXPECT_EQ(lastError, MediationErrorCode::InternalError);
  EXPECT_FALSE(service.Shown().has_value());
  // The failed attempt has used up the ad, so the slot is empty and not ready for another try.
  EXPECT_EQ(service.LoadStateOf(kInterstitial), TestAdLoadState::Empty);

  // With nothing loaded this show fails for a different reason. The code AdNotReady also shows
  // that the scripted failure was spent on the first attempt.
  service.ShowInterstitial(kUnit, {}, {});
  service.Advance(0);
  EXPECT_EQ(lastError, MediationErrorCode::AdNotReady);
}

TEST_F(TestMediationServiceTest, EventsCausedByAHandlerWaitForTheNextBoundary) {
  StartService();
  // This handler calls back into the service while events are being delivered. The displayed event
  // it causes is queued and not delivered in the same pass, so handlers do not nest.
  service.OnInterstitialLoaded.Subscribe(
      [this](const std::string& unit, const MediationAdInfo&) { service.ShowInterstitial(unit, {}, {}); });
  service.LoadInterstitial(kUnit);
  service.Advance(0.5f);
  EXPECT_THAT(events, ElementsAre("interstitial loaded"));
  service.DeliverEvents();
  EXPECT_THAT(events, ElementsAre("interstitial loaded", "interstitial displayed"));
}

TEST_F(TestMediationServiceTest, BannerStateIsReadable) {
  StartService();
  service.CreateBanner(kUnit, MediationBannerPosition::BottomCenter);
  service.SetBannerBackgroundColor(kUnit, MediationColor{0, 0, 0, 0});
  // The banner is asked to show before its load has finished, and once loaded it counts as
  // visible.
  service.ShowBanner(kUnit);
  service.Advance(0.5f);
  const TestBannerState& banner = service.Banner();
  EXPECT_TRUE(banner.created);
  EXPECT_TRUE(banner.loaded);
  EXPECT_TRUE(banner.visible);
  EXPECT_EQ(banner.position, MediationBannerPosition::BottomCenter);
  EXPECT_EQ(banner.background.a, 0);
  service.HideBanner(kUnit);
  // Hiding changes the state at once, with no Advance in between.
  EXPECT_FALSE(service.Banner().visible);
}

TEST_F(TestMediationServiceTest, ResetSessionForgetsAdsButKeepsConfiguration) {
  // Affects interstitials only, so the rewarded ad that ShowOne needs still loads.
  service.SetFill(kInterstitial, false, MediationErrorCode::NetworkError);
  ShowOne(kRewarded);
  service.ResetSession();
  EXPECT_FALSE(service.IsStarted());
  EXPECT_FALSE(service.Shown().has_value());
  EXPECT_EQ(service.LoadRequests(kRewarded), 0);

  // The reset also ended the started state, so the service has to be started again before it can
  // load.
  StartService();
  service.LoadInterstitial(kUnit);
  service.Advance(0.5f);
  // Getting NetworkError, the code set before the reset, proves that the fill setting survived.
  EXPECT_EQ(lastError, MediationErrorCode::NetworkError);
}

/// Sets environment variables for one test and puts them back.
class ScopedEnv {
 public:
  void Set(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may not stay valid after that. An empty optional records that the variable was not set at
    // all, which differs from being set to nothing.
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    // Goes backwards so that the oldest value wins when a name was set more than once. After
    // setting A and then B over an original O, the saved values are O and A, and undoing them in
    // reverse writes A and then O.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        setenv(it->first, it->second->c_str(), 1);
      } else {
        unsetenv(it->first);
      }
    }
  }

 private:
  // Only the pointers to the names are stored, so a name passed to Set must outlive this object.
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(TestMediationServiceTest, SettingsComeFromTheConfigFileAndTheEnvironmentWins) {
  std::filesystem::path file = std::filesystem::temp_directory_path() / "seeker_ads_settings_test.conf";
  {
    std::ofstream out(file);
    // Covers a comment, an entry with spaces around the equals sign and two without. The fifth
    // line has no equals sign and should draw the warning checked below.
    out << "# account\n"
        << "SEEKER_ADS_SDK_KEY = fileKey\n"
        << "SEEKER_ADS_BANNER_ID=fileBanner\n"
        << "SEEKER_ADS_INTERSTITIAL_ID=fileInterstitial\n"
        << "secretWithoutName\n";
  }
  ScopedEnv env;
  // Variables inherited from the machine running the test would win over the file, so they are
  // cleared first.
  for (const char* name : {AdSettingsEnv::kSdkKey, AdSettingsEnv::kBannerId, AdSettingsEnv::kInterstitialId,
                           AdSettingsEnv::kRewardedId})
    if (std::getenv(name)) unsetenv(name);
  env.Set(AdSettingsEnv::kConfigFile, file.string());
  env.Set(AdSettingsEnv::kBannerId, "envBanner");

  MediationSettings settings = LoadMediationSettings();
  std::filesystem::remove(file);
  EXPECT_EQ(settings.sdkKey, "fileKey");
  // The banner is given in both places and the environment wins, while the interstitial is only in
  // the file and comes from there.
  EXPECT_EQ(settings.bannerAdUnitId, "envBanner");
  EXPECT_EQ(settings.interstitialAdUnitId, "fileInterstitial");
  EXPECT_EQ(settings.rewardedAdUnitId, "");

  std::vector<LogLine> lines = Log::TakeCaptured();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, LogLevel::Warning);
  EXPECT_NE(lines[0].text.find("line 5"), std::string::npos);
  // The warning names the line number but not its content, since a malformed line may hold a key.
  EXPECT_EQ(lines[0].text.find("secretWithoutName"), std::string::npos);
}

TEST_F(TestMediationServiceTest, ASettingsFileThatIsADeviceAFifoOrHugeIsRefusedWithTheReason) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "seeker_ads_settings_hostile";
  // Removes what an aborted earlier run may have left behind.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  ASSERT_EQ(testing::MakeFifo((dir / "fifo").c_str()), 0);
  // One byte over the limit, the smallest size that must be refused. The temporary stream closes
  // at the end of the statement, so the file is complete before it is read.
  std::ofstream(dir / "huge") << std::string(kMaxSettingsFileBytes + 1, '#');
  ScopedEnv env;
  // Reading /dev/zero has no end, and a plain open of a FIFO for reading blocks until a writer
  // appears, so a loader that just read the file would hang here.
  for (const auto& [file, why] : {std::pair<std::string, std::string>{"/dev/zero", "it is a character device"},
                                  {(dir / "fifo").string(), "it is a FIFO"},
                                  {(dir / "huge").string(), "it is larger than the limit of 64 KiB"}}) {
    SCOPED_TRACE(file);
    env.Set(AdSettingsEnv::kConfigFile, file);
    LoadMediationSettings();
    // Taking the lines also empties the capture, so each round can expect exactly one.
    std::vector<LogLine> lines = Log::TakeCaptured();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find(file), std::string::npos) << lines[0].text;
    EXPECT_NE(lines[0].text.find(why), std::string::npos) << lines[0].text;
  }
  std::filesystem::remove_all(dir);
}

TEST(WorldAdService, WorldProvidesTheServiceAndAdvancesItEveryFrame) {
  World world(GameRegistry(), WorldOptions{});
  TestMediationService& service = world.AdService();
  // Looking up the client interface yields this same object, so what a test scripts on the service
  // is what game code meets.
  ASSERT_EQ(world.GetHost().Find<IMediationClient>(), &service);
  int started = 0;
  service.OnSdkInitialized.Subscribe([&started](const MediationConfiguration&) { ++started; });
  service.InitializeSdk();
  // One frame both delivers the started event and moves the service clock on by the frame's 0.25
  // seconds.
  world.Frame(0.25f);
  EXPECT_EQ(started, 1);
  EXPECT_DOUBLE_EQ(service.Now(), 0.25);
}

}  // namespace
}  // namespace seeker::testing
