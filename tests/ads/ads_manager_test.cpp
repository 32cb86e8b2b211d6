// The facade against a fake provider.

#include <stdexcept>

#include "ads_fixture.h"

namespace seeker::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The scene owns both objects behind these pointers. They are null until Build runs, and facade
// must not be used once a test has destroyed its object.
class AdsManagerTest : public AdsFixture {
 protected:
  /// A logging facade with a 10-second pacing period and a provider, not yet registered.
  void Build() {
    facade = &AddFacade([](AdsManager& f) {
      f.useLogging = true;
      f.timeBetweenIntBanner = 10;
    });
    ads = &AddProvider<FakeAds>();
  }
  void BuildRegistered() {
    Build();
    ads->InitAds();
    // Drains the registration line, so the log checks in a test see just what the test itself
    // caused.
    Lines();
  }

  AdsManager* facade = nullptr;
  FakeAds* ads = nullptr;
};

TEST_F(AdsManagerTest, RequestsBeforeRegistrationDoNothingAndWriteNothing) {
  Build();
  Counter played;
  AdsManager::ShowBanner();
  AdsManager::HideBanner();
  // Neither the normal nor the instant form gets through without a registered provider, and the
  // refused normal request must not close the pacing gate either.
  AdsManager::ShowInterstitial(false, played.Get());
  AdsManager::ShowInterstitial(true);
  AdsManager::ShowRewarded();
  AdsManager::ShowRewarded(played.Get());
  EXPECT_FALSE(AdsManager::IsRewardedAvailable());

  EXPECT_EQ(ads->bannerShows + ads->bannerHides + ads->interstitialShows + ads->rewardedShows, 0);
  EXPECT_EQ(ads->availabilityAsks, 0);
  EXPECT_TRUE(AdsManager::CanShowInterstitial());
  EXPECT_THAT(Lines(), IsEmpty());

  // Registering late and then playing an interstitial would expose a callback that had been queued
  // instead of dropped.
  ads->InitAds();
  ads->PlayInterstitial();
  EXPECT_EQ(played.runs, 0) << "a callback given before registration is dropped";
}

TEST_F(AdsManagerTest, EachRegistrationRaisesInitEventAndAppendsCompletionHandler) {
  Build();
  Counter init;
  AdsManager::OnAdsInitEvent.Subscribe(init.Get());
  ads->InitAds();
  // Registering the same provider again is not filtered out: the completion handler is added a
  // second time. The init subscriber stays after the first raise, hence 2 runs.
  ads->InitAds();
  EXPECT_EQ(init.runs, 2);
  EXPECT_EQ(ads->OnRewardedAdComplete.Count(), 2u);
  EXPECT_THAT(Lines(), ElementsAre("AdsManager initialized!", "AdsManager initialized!"));
}

TEST_F(AdsManagerTest, BannerRequestsReachProviderWithTheirLogLines) {
  BuildRegistered();
  AdsManager::ShowBanner();
  AdsManager::HideBanner();
  EXPECT_EQ(ads->bannerShows, 1);
  EXPECT_EQ(ads->bannerHides, 1);
  EXPECT_THAT(Lines(), ElementsAre("AdsManager ShowBanner!", "AdsManager HideBanner!"));
}

TEST_F(AdsManagerTest, TwoNormalInterstitialRequestsWithinThePeriodOnlyFirstReachesProvider) {
  BuildRegistered();
  AdsManager::ShowInterstitial();
  // Five one-second frames bring the clock to 5 s of the 10 s period. The second request is
  // swallowed without a log line.
  Run(5, 1);
  AdsManager::ShowInterstitial();
  EXPECT_EQ(ads->interstitialShows, 1);
  EXPECT_FALSE(AdsManager::CanShowInterstitial());
  EXPECT_THAT(Lines(), ElementsAre("AdsManager ShowInterstitial!"));

  // Reaches 10 s, where the gate opens by itself and logs it, with no request needed to trigger
  // the change.
  Run(5, 1);
  EXPECT_TRUE(AdsManager::CanShowInterstitial());
  EXPECT_THAT(Lines(), ElementsAre("AdsManager Can Show Interstitial!"));
  AdsManager::ShowInterstitial();
  EXPECT_EQ(ads->interstitialShows, 2);
}

TEST_F(AdsManagerTest, PacingPeriodCountsGameTimeSoTimeScaleZeroKeepsGateClosed) {
  BuildRegistered();
  AdsManager::ShowInterstitial();
  scene->GetTime().timeScale = 0;
  // A hundred frames pass but add no game time, so the full 10 s are still owed once the scale is
  // back to 1.
  Run(100, 1);
  EXPECT_FALSE(AdsManager::CanShowInterstitial());
  scene->GetTime().timeScale = 1;
  Run(10, 1);
  EXPECT_TRUE(AdsManager::CanShowInterstitial());
}

TEST_F(AdsManagerTest, InstantRequestWhileGateClosedReachesProviderAndKeepsReopeningTime) {
  BuildRegistered();
  AdsManager::ShowInterstitial();
  // The gate closes at 0 s and the instant request comes at 4 s. Had that request restarted the
  // period, the gate would reopen at 14 s instead of 4 + 6 = 10 s.
  Run(4, 1);
  AdsManager::ShowInterstitial(true);
  EXPECT_EQ(ads->interstitialShows, 2);
  EXPECT_FALSE(AdsManager::CanShowInterstitial());
  EXPECT_THAT(Lines(), ElementsAre("AdsManager ShowInterstitial!", "AdsManager ShowInterstitial! Instant!"));

  Run(6, 1);
  EXPECT_TRUE(AdsManager::CanShowInterstitial()) << "reopens at 10 s, as scheduled by the first request";
}

TEST_F(AdsManagerTest, ShowRewardedWithCallbackRestartsThePacingPeriod) {
  BuildRegistered();
  AdsManager::ShowInterstitial();
  // The restart happens at 6 s, which moves the reopening from 10 s to 16 s. The next run ends at
  // 15 s, past the old time, and one more second reaches the new one.
  Run(6, 1);
  Counter reward;
  AdsManager::ShowRewarded(reward.Get());
  EXPECT_EQ(ads->rewardedShows, 1);
  EXPECT_THAT(Lines(), ElementsAre("AdsManager ShowInterstitial!", "AdsManager ShowRewarded!",
                                   "AdsManager Restart Interstitial Timer!"));

  Run(9, 1);
  EXPECT_FALSE(AdsManager::CanShowInterstitial()) << "the first request's reopening was cancelled";
  Run(1, 1);
  EXPECT_TRUE(AdsManager::CanShowInterstitial());
  // With autoUseRewardEvents off, the request itself does not run the callback; that waits for the
  // provider's reward.
  EXPECT_EQ(reward.runs, 0);
  ads->WatchToEnd();
  EXPECT_EQ(reward.runs, 1);
}

TEST_F(AdsManagerTest, ShowRewardedWithoutCallbackLeavesTheGateAlone) {
  BuildRegistered();
  AdsManager::ShowRewarded();
  EXPECT_EQ(ads->rewardedShows, 1);
  EXPECT_TRUE(AdsManager::CanShowInterstitial());
  // No pending delayed call means that no pacing countdown was started, beyond the gate merely
  // being open.
  EXPECT_EQ(scene->PendingDelayedCallCount(), 0u);
  EXPECT_THAT(Lines(), ElementsAre("AdsManager ShowRewarded!"));
}

TEST_F(AdsManagerTest, AutoUseRewardEventsRunsCallbackAtOnceAndAgainOnTheReward) {
  Build();
  facade->autoUseRewardEvents = true;
  Counter reward;
  AdsManager::ShowRewarded(reward.Get());
  EXPECT_EQ(reward.runs, 1) << "runs at once even before registration";
  EXPECT_EQ(ads->rewardedShows, 0);

  ads->InitAds();
  AdsManager::ShowRewarded(reward.Get());
  EXPECT_EQ(reward.runs, 2);
  // The runs add up to 3: one from the unregistered request, one at once from the registered
  // request, and one from the reward. The unregistered request leaves nothing behind to be paid
  // later.
  ads->WatchToEnd();
  EXPECT_EQ(reward.runs, 3);
}

TEST_F(AdsManagerTest, WatchedVideoRunsEachRewardHandlerOnceAndEmptiesTheEvent) {
  BuildRegistered();
  Counter first, second, lock;
  AdsManager::OnRewardedVideoShown.Subscribe(first.Get());
  AdsManager::OnRewardedVideoShown.Subscribe(second.Get());
  AdsManager::OnRewardedVideoShown_Lock.Subscribe(lock.Get());
  AdsManager::ShowRewarded();
  EXPECT_EQ(first.runs + second.runs, 0);

  // WatchToEnd gives the reward and then reports the end twice. The handlers must run once despite
  // the repeated end, while the lock event is raised for each end and keeps its subscriber, hence
  // 2.
  ads->WatchToEnd();
  EXPECT_EQ(first.runs, 1);
  EXPECT_EQ(second.runs, 1);
  EXPECT_EQ(lock.runs, 2);
  EXPECT_TRUE(AdsManager::OnRewardedVideoShown.Empty());
}

TEST_F(AdsManagerTest, VideoClosedBeforeTheRewardDropsHandlersAndRaisesLock) {
  BuildRegistered();
  Counter handler, lock;
  AdsManager::OnRewardedVideoShown.Subscribe(handler.Get());
  AdsManager::OnRewardedVideoShown_Lock.Subscribe(lock.Get());
  AdsManager::ShowRewarded();
  // Drops the reward uncalled and reports one end. The event has to be emptied here too, or the
  // unpaid handler would still be waiting at the next video.
  ads->CloseEarly();
  EXPECT_EQ(handler.runs, 0);
  EXPECT_EQ(lock.runs, 1);
  EXPECT_TRUE(AdsManager::OnRewardedVideoShown.Empty());
}

TEST_F(AdsManagerTest, HandlerSubscribedAfterShowRewardedIsNotPartOfThatReward) {
  BuildRegistered();
  Counter early, late;
  AdsManager::OnRewardedVideoShown.Subscribe(early.Get());
  AdsManager::ShowRewarded();
  // The set of handlers to pay is fixed when ShowRewarded is called, so a later subscriber misses
  // this reward. The end of the video then clears it along with the rest.
  AdsManager::OnRewardedVideoShown.Subscribe(late.Get());
  ads->WatchToEnd();
  EXPECT_EQ(early.runs, 1);
  EXPECT_EQ(late.runs, 0);
  EXPECT_TRUE(AdsManager::OnRewardedVideoShown.Empty()) << "the late handler is dropped too";
}

// Adds a bool parameter to the fixture; the suite below runs the test once with false and once
// with true.
class RewardedAvailability : public AdsManagerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RewardedAvailability, AsksProviderAndLogsTheAnswer) {
  BuildRegistered();
  ads->rewardedAvailable = GetParam();
  EXPECT_EQ(AdsManager::IsRewardedAvailable(), GetParam());
  EXPECT_THAT(Lines(), ElementsAre(std::string("AdsManager IsRewardedAvailable: ") + (GetParam() ? "True" : "False")));
  EXPECT_EQ(ads->availabilityAsks, 2) << "asked once for the line, once for the answer";
}

INSTANTIATE_TEST_SUITE_P(Answers, RewardedAvailability, ::testing::Bool());

TEST_F(AdsManagerTest, DisableAdsTwiceBeforeRegistrationDisablesProviderTwiceAtRegistration) {
  Build();
  AdsManager::DisableAds();
  AdsManager::DisableAds();
  EXPECT_EQ(ads->disables, 0);
  // Without a provider, each call queues its own deferred disable on the init event; repeated
  // calls are not merged.
  EXPECT_EQ(AdsManager::OnAdsInitEvent.Count(), 2u);

  ads->InitAds();
  EXPECT_EQ(ads->disables, 2);
  EXPECT_TRUE(AdsManager::OnAdsInitEvent.Empty()) << "no DelayedDisableAds left subscribed";
  // The deferred lines come before the "initialized!" line, so the init event is raised before
  // that line is written.
  EXPECT_THAT(Lines(), ElementsAre("AdsManager DisableAds!", "AdsManager DisableAds!", "AdsManager Delayed DisableAds!",
                                   "AdsManager Delayed DisableAds!", "AdsManager initialized!"));

  AdsManager::DisableAds();
  EXPECT_EQ(ads->disables, 3) << "after registration it goes through at once";
  EXPECT_THAT(Lines(), ElementsAre("AdsManager DisableAds!", "AdsManager Delayed DisableAds!"));
}

TEST_F(AdsManagerTest, ThreeQueuedCallbacksRunOnceEachInOrderOnOnePlay) {
  BuildRegistered();
  std::vector<int> order;
  // Instant requests are used so that the pacing gate cannot hold back the second and third
  // callbacks.
  for (int i = 1; i <= 3; ++i)
    AdsManager::ShowInterstitial(true, Callback::FromFunction([&order, i] { order.push_back(i); }));
  // Three callbacks plus the permanent do-nothing entry make 4.
  EXPECT_EQ(ads->OnInterstitialPlayed.Count(), 4u);

  ads->PlayInterstitial();
  EXPECT_THAT(order, ElementsAre(1, 2, 3));
  EXPECT_EQ(ads->OnInterstitialPlayed.Count(), 1u) << "only the do-nothing entry is left";
  ads->PlayInterstitial();
  EXPECT_THAT(order, ElementsAre(1, 2, 3)) << "the queue was emptied";
}

TEST_F(AdsManagerTest, FailingQueuedCallbackStopsTheRunAndKeepsTheQueue) {
  BuildRegistered();
  bool fail = true;
  int later = 0;
  AdsManager::ShowInterstitial(true, Callback::FromFunction([&fail] {
    // The exchange clears the flag as it reads it, so the callback throws on its first run and
    // succeeds on the second.
    if (std::exchange(fail, false)) throw std::runtime_error("broken");
  }));
  AdsManager::ShowInterstitial(true, Callback::FromFunction([&later] { ++later; }));
  Lines();

  // The exception must not reach the provider that reported the play. The callback behind the
  // failing one is skipped for now, and the queue is not emptied.
  EXPECT_NO_THROW(ads->PlayInterstitial());
  EXPECT_EQ(later, 0);
  EXPECT_EQ(Lines().size(), 1u) << "the failure is reported";

  ads->PlayInterstitial();
  EXPECT_EQ(later, 1) << "the kept queue runs on the next play";
  EXPECT_EQ(ads->OnInterstitialPlayed.Count(), 1u);
}

TEST_F(AdsManagerTest, KeepAcrossLevelsLetsTheFirstInstanceServeAndRemovesTheNext) {
  AdsManager& first = AddFacade([](AdsManager& f) {
    f.dntDestroyOnLoad = true;
    f.timeBetweenIntBanner = 10;
  });
  ads = &AddProvider<FakeAds>();
  ads->InitAds();
  Counter played;
  AdsManager::ShowInterstitial(true, played.Get());

  // Held through a Handle because the newcomer is destroyed during the test; a plain reference
  // would dangle after the next frame.
  Handle<AdsManager> second(&AddFacade([](AdsManager& f) { f.dntDestroyOnLoad = true; }, "Ads2"));
  Step();
  EXPECT_FALSE(second) << "the newcomer removed its own scene object";
  EXPECT_EQ(AdsManager::Instance.Get(), &first);
  EXPECT_TRUE(first.Owner().KeepAcrossLevels());

  AdsManager::ShowBanner();
  // Shows that creating the second facade did not clear the provider registered with the first.
  EXPECT_EQ(ads->bannerShows, 1) << "the registration stays in force";
  ads->PlayInterstitial();
  EXPECT_EQ(played.runs, 1) << "the first instance's queue stays";
}

TEST_F(AdsManagerTest, NewInstanceWithoutKeepOptionWaitsForRegistrationAgain) {
  BuildRegistered();
  // A facade without the keep option takes over and drops the earlier registration, so the
  // provider has to call InitAds again.
  AddFacade();
  AdsManager::ShowBanner();
  EXPECT_EQ(ads->bannerShows, 0);
  ads->InitAds();
  AdsManager::ShowBanner();
  EXPECT_EQ(ads->bannerShows, 1);
}

TEST_F(AdsManagerTest, ClosedGateReopensUnderTheNextInstanceWhenTheHolderWent) {
  BuildRegistered();
  AdsManager::ShowInterstitial();
  // The closed gate outlives the facade that closed it, and registering again does not open it.
  // The replacement has to reopen it within its own 10 s, or normal interstitials would stay
  // blocked.
  scene->Destroy(facade->Owner());
  Step();
  AddFacade([](AdsManager& f) { f.timeBetweenIntBanner = 10; });
  ads->InitAds();
  EXPECT_FALSE(AdsManager::CanShowInterstitial());
  Run(10, 1);
  EXPECT_TRUE(AdsManager::CanShowInterstitial());
}

TEST_F(AdsManagerTest, StaticOperationsWithNoInstanceDoNothing) {
  ads = &AddProvider<FakeAds>();
  Counter init, reward;
  AdsManager::OnAdsInitEvent.Subscribe(init.Get());
  ads->InitAds();
  AdsManager::DisableAds();
  AdsManager::ShowInterstitial(true);
  AdsManager::ShowRewarded(reward.Get());
  AdsManager::RestartInterstitialTimer();
  EXPECT_EQ(init.runs, 0);
  // The one entry is the test's own counter: DisableAds queued nothing, and InitAds did not raise
  // the event without a facade.
  EXPECT_EQ(AdsManager::OnAdsInitEvent.Count(), 1u);
  EXPECT_EQ(ads->interstitialShows + ads->rewardedShows + ads->disables, 0);
  EXPECT_TRUE(AdsManager::CanShowInterstitial());
  EXPECT_THAT(Lines(), IsEmpty());
}

TEST_F(AdsManagerTest, StaticOperationsAfterTheInstanceWentDoNothingAndWriteNothing) {
  BuildRegistered();
  scene->Destroy(facade->Owner());
  Step();
  AdsManager::ShowBanner();
  AdsManager::HideBanner();
  AdsManager::ShowInterstitial();
  AdsManager::ShowRewarded();
  // The provider would answer true if asked, so the false below shows that the question never
  // reaches it.
  ads->rewardedAvailable = true;
  EXPECT_FALSE(AdsManager::IsRewardedAvailable());
  AdsManager::DisableAds();
  // The counters only go up, so a sum of 0 means that each one is 0.
  EXPECT_EQ(ads->bannerShows + ads->bannerHides + ads->interstitialShows + ads->rewardedShows + ads->disables +
                ads->availabilityAsks,
            0);
  EXPECT_TRUE(AdsManager::CanShowInterstitial());
  EXPECT_THAT(Lines(), IsEmpty());
}

TEST_F(AdsManagerTest, ProgramResetForgetsTheProviderTheGateAndTheEvents) {
  BuildRegistered();
  Counter handler;
  AdsManager::OnRewardedVideoShown.Subscribe(handler.Get());
  AdsManager::OnRewardedVideoShown_Lock.Subscribe(handler.Get());
  AdsManager::OnAdsInitEvent.Subscribe(handler.Get());
  AdsManager::OnAdsNotInitEvent.Subscribe(handler.Get());
  AdsManager::ShowInterstitial();
  // An ASSERT, because the open gate checked after the reset proves nothing unless it was closed
  // before.
  ASSERT_FALSE(AdsManager::CanShowInterstitial());

  // The facade and provider objects stay in the scene; what goes is the state shared across the
  // program. SetUp relies on the same reset to keep one test's subscriptions out of the next.
  ProgramState::Reset();
  EXPECT_TRUE(AdsManager::CanShowInterstitial());
  EXPECT_TRUE(AdsManager::OnRewardedVideoShown.Empty());
  EXPECT_TRUE(AdsManager::OnRewardedVideoShown_Lock.Empty());
  EXPECT_TRUE(AdsManager::OnAdsInitEvent.Empty());
  EXPECT_TRUE(AdsManager::OnAdsNotInitEvent.Empty());
  AdsManager::ShowBanner();
  EXPECT_EQ(ads->bannerShows, 0) << "no provider has registered in the new run";
}

}  // namespace
}  // namespace seeker::testing
