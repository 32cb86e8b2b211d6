// The adapter, through the facade, against the test-mode ad service.

#include <algorithm>

#include "ads_fixture.h"

namespace seeker::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr auto kBanner = MediationAdFormat::Banner;
constexpr auto kInterstitial = MediationAdFormat::Interstitial;
constexpr auto kRewarded = MediationAdFormat::Rewarded;

class MediationManagerTest : public AdsFixture {
 protected:
  /// A logging facade that asks for all three kinds, and the adapter.
  template <class Configure>
  void Build(Configure configure) {
    // The caller's configure step runs after the two defaults, so a case can override them, as
    // PreparedKinds does when it turns rewarded video off again.
    facade = &AddFacade([&](AdsManager& f) {
      f.useLogging = true;
      f.useRewardBasedVideo = true;
      configure(f);
    });
    adapter = &AddProvider<MediationManager>();
  }
  void Build() {
    Build([](AdsManager&) {});
  }
  /// The service starts, the adapter registers, and the first loads finish.
  void Start() {
    // The first Step starts the service, the second brings its started event to the adapter, which
    // then registers, and the half second lets the loads requested at registration finish. Cases
    // that need an earlier moment call Step themselves.
    Step();
    Step();
    Run(0.5f);
  }
  // Compares whole lines, so a text that is only part of a longer line does not count.
  static int Occurrences(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
  }

  // Both pointers are null until Build has run.
  AdsManager* facade = nullptr;
  MediationManager* adapter = nullptr;
};

TEST_F(MediationManagerTest, StartsTheServiceWithTheBuildKeyAndRegistersWhenItHasStarted) {
  Build();
  Step();
  EXPECT_TRUE(service.IsStarted());
  EXPECT_TRUE(service.HasSdkKey());
  EXPECT_THAT(Lines(), IsEmpty()) << "registration waits for the started event";
  // No adapter has registered yet, so this request does not reach the service and the count below
  // stays at zero.
  AdsManager::ShowBanner();
  EXPECT_EQ(service.BannerShowRequests(), 0);

  Step();
  EXPECT_THAT(Lines(), ElementsAre("AdsManager initialized!", "Mediation SDK Initialized"));
}

// Each flag both configures the facade and predicts the outcome for its kind.
struct KindsCase {
  bool banner, interstitial, rewarded;
};

class PreparedKinds : public MediationManagerTest, public ::testing::WithParamInterface<KindsCase> {};

TEST_P(PreparedKinds, PreparesTheKindsTheFacadeAsksFor) {
  const KindsCase k = GetParam();
  Build([&](AdsManager& f) {
    f.useNormalBanner = k.banner;
    f.useInterstitialBanner = k.interstitial;
    f.useRewardBasedVideo = k.rewarded;
  });
  Start();
  // The banner is judged by whether it was created, the two full-screen kinds by how many loads
  // were requested.
  EXPECT_EQ(service.Banner().created, k.banner);
  EXPECT_EQ(service.LoadRequests(kInterstitial), k.interstitial ? 1 : 0);
  EXPECT_EQ(service.LoadRequests(kRewarded), k.rewarded ? 1 : 0);
  std::vector<std::string> lines = Lines();
  EXPECT_EQ(Occurrences(lines, "Interstitial loaded"), k.interstitial ? 1 : 0);
  EXPECT_EQ(Occurrences(lines, "Rewarded ad loaded"), k.rewarded ? 1 : 0);
  // The text [hidden] is literally part of the log line and has to be matched with it.
  EXPECT_EQ(Occurrences(lines, "Banner ad loaded! [hidden]"), k.banner ? 1 : 0);
}

// The second case, for example, expects no banner, no interstitial request and exactly one
// rewarded request.
INSTANTIATE_TEST_SUITE_P(Settings, PreparedKinds,
                         ::testing::Values(KindsCase{true, true, false}, KindsCase{false, false, true},
                                           KindsCase{true, true, true}));

TEST_F(MediationManagerTest, BannerShowsAtBottomCentreOnceLoadedAndARefreshDoesNotAskAgain) {
  Build();
  Start();
  const TestBannerState& banner = service.Banner();
  EXPECT_EQ(banner.adUnitId, "b0b0b0b0b0b0b0b0");
  EXPECT_EQ(banner.position, MediationBannerPosition::BottomCenter);
  EXPECT_EQ(banner.background, (MediationColor{0, 0, 0, 0}));
  EXPECT_TRUE(banner.visible);

  ASSERT_TRUE(service.RefreshBanner());
  // Taking the lines and dropping them empties the capture, so the next check sees only what the
  // refresh logs.
  Lines();
  Run(0.5f);
  EXPECT_THAT(Lines(), ElementsAre("Banner ad loaded! [hidden]"));
  // The refresh logs a second load, but the only show request is still the one made after the
  // first load.
  EXPECT_EQ(service.BannerShowRequests(), 1);
}

TEST_F(MediationManagerTest, BannerLoadFailureHidesTheBannerOnceAndLogsTheCode) {
  Build();
  Start();
  Lines();
  // Each failure must be run to its end before the next is scripted. The first one hides the
  // visible banner, and the second finds it already hidden.
  for (int i = 0; i < 2; ++i) {
    service.FailNextLoad(kBanner, MediationErrorCode::NetworkTimeout);
    service.RefreshBanner();
    Run(0.5f);
  }
  EXPECT_THAT(Lines(), ElementsAre("Banner ad failed to load! [hidden]|NetworkTimeout",
                                   "Banner ad failed to load! [hidden]|NetworkTimeout"));
  EXPECT_FALSE(service.Banner().visible);
  EXPECT_EQ(service.BannerHideRequests(), 1) << "hiding a hidden banner does not call the service";
  // One load at the start plus the two refreshes made by this test gives 3, so the failures added
  // none of their own.
  EXPECT_EQ(service.LoadRequests(kBanner), 3) << "banners are never reloaded by the adapter";
}

TEST_F(MediationManagerTest, StoredNoAdsKeyWithValueZeroStopsBannerAndInterstitialButNotRewarded) {
  // The presence of the key decides, not its value: even a stored 0 counts as ads removed. It is
  // written before Build so that the adapter finds it when it starts.
  prefs->SetInt("MediationNoAds", 0);
  Build();
  Counter reward;
  AdsManager::OnRewardedVideoShown.Subscribe(reward.Get());
  Start();
  // The banner is still loaded with the key present, and only showing it is suppressed.
  EXPECT_TRUE(service.Banner().loaded);
  EXPECT_FALSE(service.Banner().visible);
  EXPECT_EQ(service.BannerShowRequests(), 0);

  // Proves that an interstitial was ready, so the refusal below comes from the stored key and not
  // from a missing ad.
  ASSERT_TRUE(service.IsInterstitialReady("1a1a1a1a1a1a1a1a"));
  AdsManager::ShowInterstitial();
  EXPECT_FALSE(service.Shown().has_value());

  AdsManager::ShowRewarded();
  ASSERT_TRUE(service.Shown().has_value());
  service.WatchRewardedToEnd();
  Step();
  EXPECT_EQ(reward.runs, 1);
}

TEST_F(MediationManagerTest, DisableAdsBeforeTheServiceStartedMeansTheBannerNeverShows) {
  Build();
  // Called when no adapter has registered yet. The request is kept and reaches the adapter later,
  // as the third expected line below shows.
  AdsManager::DisableAds();
  Start();
  EXPECT_TRUE(service.Banner().loaded);
  EXPECT_FALSE(service.Banner().visible);
  EXPECT_EQ(service.BannerShowRequests(), 0);
  EXPECT_TRUE(prefs->HasKey("MediationNoAds"));
  EXPECT_EQ(prefs->GetInt("MediationNoAds"), 1);

  std::vector<std::string> lines = Lines();
  // Must be an ASSERT, because taking begin() + 5 of a shorter vector is undefined behaviour.
  ASSERT_GE(lines.size(), 5u);
  // Only the first five lines are compared, since lines about finished loads may follow. Their
  // order shows the removal being handled before the facade and the adapter report that they are
  // initialized.
  EXPECT_THAT(std::vector<std::string>(lines.begin(), lines.begin() + 5),
              ElementsAre("AdsManager DisableAds!", "AdsManager Delayed DisableAds!", "Mediation RemoveAds!",
                          "AdsManager initialized!", "Mediation SDK Initialized"));
}

TEST_F(MediationManagerTest, DisableAdsHidesTheShowingBannerAtTheEndOfTheFrame) {
  Build();
  Start();
  ASSERT_TRUE(service.Banner().visible);
  AdsManager::DisableAds();
  // The key is stored inside the call, while the visible banner is hidden only when the frame is
  // stepped.
  EXPECT_TRUE(prefs->HasKey("MediationNoAds"));
  EXPECT_TRUE(service.Banner().visible);
  Step();
  EXPECT_FALSE(service.Banner().visible);

  service.RefreshBanner();
  Run(0.5f);
  EXPECT_FALSE(service.Banner().visible) << "a later load no longer shows it";
}

struct RetryCase {
  MediationAdFormat format;
  const char* line;
};

class LoadRetry : public MediationManagerTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(LoadRetry, TwoFailuresInARowRetryThreeSecondsOfGameTimeApartAndNotAtTimeScaleZero) {
  const MediationAdFormat format = GetParam().format;
  // Zero latency keeps loading time out of the measured gaps, which leaves the retry delay alone.
  service.SetLoadLatency(format, 0);
  service.SetFill(format, false);
  Build();
  // Two bare Steps are used instead of Start, because its extra half second would make the first
  // recorded time late and the first gap come out near 2.5 instead of 3.
  Step();
  Step();
  ASSERT_EQ(service.LoadRequests(format), 1);

  std::vector<double> requestTimes{scene->GetTime().time};
  // The frame limit ends the loop if the retries stop coming, and the ASSERT after it then reports
  // the missing request.
  for (int frame = 0; frame < 100 && requestTimes.size() < 3; ++frame) {
    int before = service.LoadRequests(format);
    Step();
    // Every time is read just after the frame in which the request appeared, so the differences
    // compare like with like.
    if (service.LoadRequests(format) != before) requestTimes.push_back(scene->GetTime().time);
  }
  ASSERT_EQ(requestTimes.size(), 3u);
  EXPECT_NEAR(requestTimes[1] - requestTimes[0], 3.0, 1e-3);
  EXPECT_NEAR(requestTimes[2] - requestTimes[1], 3.0, 1e-3);
  // There were three requests but only two failure lines, because the loop ends in the frame of
  // the third request, before its failure is reported.
  EXPECT_EQ(Occurrences(Lines(), GetParam().line), 2);

  // The third request fails as well, but its retry waits on game time, which now stands still. At
  // normal speed 20 seconds would hold six more periods of 3.
  scene->GetTime().timeScale = 0;
  Run(20);
  EXPECT_EQ(service.LoadRequests(format), 3);
}

// The generator names each instance after its ad format, which keeps the names distinct.
INSTANTIATE_TEST_SUITE_P(
    Kinds, LoadRetry,
    ::testing::Values(RetryCase{kInterstitial, "Interstitial failed to load with error code: NoFill"},
                      RetryCase{kRewarded, "Rewarded ad failed to load with error code: NoFill"}),
    [](const auto& info) { return std::string(MediationAdFormatName(info.param.format)); });

TEST_F(MediationManagerTest, NormalInterstitialRequestWithNothingLoadedStillClosesTheGateForAFullPeriod) {
  service.SetFill(kInterstitial, false);
  Build([](AdsManager& f) { f.timeBetweenIntBanner = 10; });
  Start();
  AdsManager::ShowInterstitial();
  Step();
  EXPECT_FALSE(service.Shown().has_value());
  EXPECT_FALSE(AdsManager::CanShowInterstitial());
  // The period is 10, so the gate must still be closed after 9 and open after 1 more. The request
  // closed it although no ad was shown.
  Run(9, 1);
  EXPECT_FALSE(AdsManager::CanShowInterstitial());
  Run(1, 1);
  EXPECT_TRUE(AdsManager::CanShowInterstitial());
}

TEST_F(MediationManagerTest, HiddenInterstitialIsReplacedAtOnce) {
  Build();
  Start();
  AdsManager::ShowInterstitial();
  ASSERT_TRUE(service.Shown().has_value());
  EXPECT_EQ(service.Shown()->adUnitId, "1a1a1a1a1a1a1a1a");
  Step();
  service.HideShownInterstitial();
  // Drops the lines logged so far, so that only the dismissal is left to check.
  Lines();
  Step();
  EXPECT_THAT(Lines(), ElementsAre("Interstitial dismissed"));
  // One load from the start and one replacement, which was requested in the same step that
  // reported the dismissal.
  EXPECT_EQ(service.LoadRequests(kInterstitial), 2);
}

struct DisplayFailureCase {
  MediationAdFormat format;
  // A plain function pointer, so the lambdas in the case list capture nothing and are converted
  // with a unary plus.
  void (*show)();
  const char* line;
};

class DisplayFailure : public MediationManagerTest, public ::testing::WithParamInterface<DisplayFailureCase> {};

TEST_P(DisplayFailure, ReloadsAtOnceAndEndsNoRewardedVideo) {
  Build();
  Counter reward, lock;
  AdsManager::OnRewardedVideoShown.Subscribe(reward.Get());
  AdsManager::OnRewardedVideoShown_Lock.Subscribe(lock.Get());
  Start();
  service.FailNextDisplay(GetParam().format);
  GetParam().show();
  // Clears the lines of the start and of the show call. The failure itself is an event and arrives
  // with the next Step.
  Lines();
  Step();
  EXPECT_THAT(Lines(), ElementsAre(GetParam().line));
  EXPECT_EQ(service.LoadRequests(GetParam().format), 2);
  // A display failure does not count as the end of a video: the lock event stays silent and the
  // reward subscriber remains for the next attempt.
  EXPECT_EQ(lock.runs, 0);
  EXPECT_EQ(AdsManager::OnRewardedVideoShown.Count(), 1u) << "the reward handlers wait for a later video";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DisplayFailure,
    ::testing::Values(DisplayFailureCase{kInterstitial, +[] { AdsManager::ShowInterstitial(); },
                                         "Interstitial failed to display with error code: DisplayFailed"},
                      DisplayFailureCase{kRewarded, +[] { AdsManager::ShowRewarded(); },
                                         "Rewarded ad failed to display with error code: DisplayFailed"}),
    [](const auto& info) { return std::string(MediationAdFormatName(info.param.format)); });

TEST_F(MediationManagerTest, RewardedVideoWatchedToTheEndThroughFacadeAdapterAndService) {
  Build();
  Counter first, second, lock;
  AdsManager::OnRewardedVideoShown.Subscribe(first.Get());
  AdsManager::OnRewardedVideoShown.Subscribe(second.Get());
  AdsManager::OnRewardedVideoShown_Lock.Subscribe(lock.Get());
  Start();
  ASSERT_TRUE(AdsManager::IsRewardedAvailable());
  AdsManager::ShowRewarded();
  ASSERT_TRUE(service.Shown().has_value());
  EXPECT_EQ(service.Shown()->format, kRewarded);
  Lines();
  Step();
  EXPECT_THAT(Lines(), ElementsAre("Rewarded ad displayed"));

  service.ClickRewarded();
  // The click, the reward and the dismissal are all queued now and delivered by one Step, in the
  // order checked below.
  service.WatchRewardedToEnd();
  EXPECT_EQ(first.runs, 0) << "events wait for the frame boundary";
  Step();
  EXPECT_EQ(first.runs, 1);
  EXPECT_EQ(second.runs, 1);
  // A video watched to the end raises the lock event twice, whereas one closed early raises it
  // once.
  EXPECT_EQ(lock.runs, 2);
  // Reward subscribers serve one video only, so a caller has to subscribe again before the next.
  EXPECT_TRUE(AdsManager::OnRewardedVideoShown.Empty());
  EXPECT_THAT(Lines(), ElementsAre("Rewarded ad clicked", "Rewarded ad received reward", "Rewarded ad dismissed"));
  EXPECT_EQ(service.LoadRequests(kRewarded), 2);
}

TEST_F(MediationManagerTest, RewardedVideoClosedEarlyDropsTheRewardAndEndsOnce) {
  Build();
  Counter reward, lock;
  AdsManager::OnRewardedVideoShown.Subscribe(reward.Get());
  AdsManager::OnRewardedVideoShown_Lock.Subscribe(lock.Get());
  Start();
  AdsManager::ShowRewarded();
  Step();
  service.CloseRewardedEarly();
  Step();
  EXPECT_EQ(reward.runs, 0);
  EXPECT_EQ(lock.runs, 1);
  // The subscriber is removed without having run, so a later video cannot pay out the reward of
  // this one.
  EXPECT_TRUE(AdsManager::OnRewardedVideoShown.Empty());
  EXPECT_EQ(service.LoadRequests(kRewarded), 2);
}

TEST_F(MediationManagerTest, RewardedRequestWithNothingLoadedShowsNothingAndEndsNothing) {
  service.SetFill(kRewarded, false);
  Build();
  Counter reward, lock;
  AdsManager::OnRewardedVideoShown.Subscribe(reward.Get());
  AdsManager::OnRewardedVideoShown_Lock.Subscribe(lock.Get());
  Start();
  EXPECT_FALSE(AdsManager::IsRewardedAvailable());
  AdsManager::ShowRewarded();
  Run(1);
  EXPECT_FALSE(service.Shown().has_value());
  EXPECT_EQ(lock.runs, 0);
  // Without an ad there is no video to end, so the subscriber is kept, unlike after an early
  // close.
  EXPECT_EQ(AdsManager::OnRewardedVideoShown.Count(), 1u);
}

TEST_F(MediationManagerTest, FacadeIdentifiersReplaceTheBuildSettings) {
  Build([](AdsManager& f) {
    f.bannerID = "facadebanner0000";
    f.interstitialID = "facadeinter00000";
    f.rewardedID = "facadereward0000";
  });
  Start();
  EXPECT_EQ(service.Banner().adUnitId, "facadebanner0000");
  // Readiness is asked per identifier, so this also proves that the load was requested under the
  // facade's identifier.
  EXPECT_TRUE(service.IsInterstitialReady("facadeinter00000"));
  EXPECT_TRUE(service.IsRewardedAdReady("facadereward0000"));
}

TEST_F(MediationManagerTest, DestroyedAdapterIsUnsubscribedFromEveryServiceEvent) {
  Build();
  Start();
  // Destroys the object that carries the adapter, so the adapter pointer must not be used from
  // here on.
  scene->Destroy(adapter->Owner());
  Step();
  EXPECT_EQ(service.OnSdkInitialized.Count(), 0u);
  EXPECT_EQ(service.OnBannerLoaded.Count() + service.OnBannerLoadFailed.Count(), 0u);
  // The counts are unsigned and cannot cancel out, so a sum of zero means that each event has no
  // subscriber.
  EXPECT_EQ(service.OnInterstitialLoaded.Count() + service.OnInterstitialLoadFailed.Count() +
                service.OnInterstitialDisplayFailed.Count() + service.OnInterstitialHidden.Count(),
            0u);
  EXPECT_EQ(service.OnRewardedLoaded.Count() + service.OnRewardedLoadFailed.Count() +
                service.OnRewardedDisplayFailed.Count() + service.OnRewardedDisplayed.Count() +
                service.OnRewardedClicked.Count() + service.OnRewardedHidden.Count() +
                service.OnRewardedReceivedReward.Count(),
            0u);

  Lines();
  // The service itself lives on and still reloads its banner, but nobody is left to log the
  // result.
  service.RefreshBanner();
  Run(1);
  EXPECT_THAT(Lines(), IsEmpty());
}

TEST_F(MediationManagerTest, AServiceStartedAgainByAnotherAdapterPreparesThisOneOnlyOnce) {
  Build();
  Start();
  // The counts are taken as a baseline and compared later, which keeps the test independent of how
  // many subscribers a normal start creates.
  const std::size_t rewardedLoaded = service.OnRewardedLoaded.Count();
  const std::size_t bannerLoaded = service.OnBannerLoaded.Count();
  const int loads = service.LoadRequests(kRewarded);
  Lines();
  service.InitializeSdk();  // as a later level's adapter does
  Run(0.5f);
  EXPECT_EQ(service.OnRewardedLoaded.Count(), rewardedLoaded) << "no second subscription";
  EXPECT_EQ(service.OnBannerLoaded.Count(), bannerLoaded);
  EXPECT_EQ(service.LoadRequests(kRewarded), loads) << "nothing prepared again";
  EXPECT_EQ(Occurrences(Lines(), "Mediation SDK Initialized"), 0);
}

TEST_F(MediationManagerTest, KeyAndIdentifiersNeverAppearInLogLines) {
  // The facade's key differs from the build key, so the search below looks for both.
  Build([](AdsManager& f) { f.sdkKey = "FacadeSdkKey_9876543210"; });
  Counter reward;
  AdsManager::OnRewardedVideoShown.Subscribe(reward.Get());
  Start();
  service.FailNextLoad(kBanner, MediationErrorCode::NoFill);
  service.RefreshBanner();
  AdsManager::ShowInterstitial();
  Step();
  service.HideShownInterstitial();
  // This first rewarded show fails and leaves the reward subscriber in place. The Run that follows
  // gives the automatic reload time to finish, so that the second show succeeds.
  service.FailNextDisplay(kRewarded);
  AdsManager::ShowRewarded();
  Run(1);
  AdsManager::IsRewardedAvailable();
  AdsManager::ShowRewarded();
  service.WatchRewardedToEnd();
  AdsManager::DisableAds();
  Run(1);
  // Confirms that the second video really ran to its reward, so its log lines are part of the
  // search.
  ASSERT_EQ(reward.runs, 1);

  std::vector<std::string> lines = Lines();
  // Guards against a hollow pass, since an empty log would contain no secret either.
  EXPECT_GT(lines.size(), 15u);
  for (const char* secret : {"TestSdkKey_0123456789", "FacadeSdkKey_9876543210", "b0b0b0b0b0b0b0b0",
                             "1a1a1a1a1a1a1a1a", "2f2f2f2f2f2f2f2f"}) {
    for (const std::string& line : lines) EXPECT_EQ(line.find(secret), std::string::npos) << line;
  }
  // Shows that the banner failure was logged, with [hidden] in the line and no identifier.
  EXPECT_THAT(lines, Contains("Banner ad failed to load! [hidden]|NoFill"));
}

}  // namespace
}  // namespace seeker::testing
