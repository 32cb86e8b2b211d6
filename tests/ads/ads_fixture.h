#pragma once
// A scene with the ads facade, a provider and the test-mode ad service, driven
// by explicit frame steps as the World drives them (service first, then the scene).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/ads_manager.h"
#include "ads/mediation_manager.h"
#include "core/kernel/log.h"
#include "core/kernel/program_state.h"
#include "core/kernel/scene.h"
#include "host/preferences.h"
#include "host/test_mediation_service.h"

namespace seeker::testing {

/// A provider that records the facade's calls and ends videos when told to.
class FakeAds : public IAds {
 public:
  static const ComponentType& StaticType() {
    static const ComponentType type = ComponentType::Builder<FakeAds>("FakeAds").Base(IAds::StaticType()).Build();
    return type;
  }
  const ComponentType& GetType() const override { return StaticType(); }

  void InitAds() override { AdsManager::InitAds(this); }
  void ShowBanner() override { ++bannerShows; }
  void HideBanner() override { ++bannerHides; }
  void ShowInterstitial() override { ++interstitialShows; }
  void ShowRewarded(Callback rewardCallback) override {
    ++rewardedShows;
    reward = std::move(rewardCallback);
  }
  void DisableAds() override { ++disables; }
  bool IsRewardedAvailable() override {
    ++availabilityAsks;
    return rewardedAvailable;
  }

  void PlayInterstitial() { OnInterstitialPlayedInvoke(); }
  /// As the adapter reports a video watched to the end: the reward, then the end twice.
  void WatchToEnd() {
    Callback r = std::exchange(reward, Callback());
    if (r) r();
    RewardedAdCompleteEvent();
    RewardedAdCompleteEvent();
  }
  void CloseEarly() {
    reward = {};
    RewardedAdCompleteEvent();
  }

  int bannerShows = 0, bannerHides = 0, interstitialShows = 0, rewardedShows = 0, disables = 0,
      availabilityAsks = 0;
  bool rewardedAvailable = false;
  Callback reward;
};

/// Counts its runs; Get() gives the callback to subscribe.
struct Counter {
  int runs = 0;
  Callback Get() {
    return Callback::FromFunction([this] { ++runs; }, this);
  }
};

class AdsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramState::Reset();
    Log::StartCapture();
    prefs = SqlitePreferences::Open(":memory:");
    host.Provide<IPreferences>(prefs.get());
    host.Provide<IMediationClient>(&service);
    scene = std::make_unique<Scene>(host, 1);
  }
  void TearDown() override {
    scene.reset();
    Log::StopCapture();
  }

  /// A facade on its own object; `configure` sets its fields before its creation step.
  template <class Configure>
  AdsManager& AddFacade(Configure configure, const char* name = "Ads") {
    scene->BeginBatch();
    auto& facade = scene->CreateObject(name).AddComponent<AdsManager>();
    configure(facade);
    scene->EndBatch();
    return facade;
  }
  AdsManager& AddFacade() {
    return AddFacade([](AdsManager&) {});
  }

  template <class T>
  T& AddProvider() {
    return scene->CreateObject("Provider").AddComponent<T>();
  }

  /// One frame as the World runs it.
  void Step(float seconds = 0.1f) {
    service.Advance(seconds);
    scene->Frame(seconds);
  }
  void Run(float seconds, float step = 0.1f) {
    for (int frames = static_cast<int>(seconds / step + 0.5f); frames > 0; --frames) Step(step);
  }

  /// The texts of the lines logged since the last call.
  std::vector<std::string> Lines() {
    std::vector<std::string> texts;
    for (const LogLine& line : Log::TakeCaptured()) texts.push_back(line.text);
    return texts;
  }

  Host host;
  std::unique_ptr<IPreferences> prefs;
  TestMediationService service{MediationSettings{.sdkKey = "TestSdkKey_0123456789",
                                                 .bannerAdUnitId = "b0b0b0b0b0b0b0b0",
                                                 .interstitialAdUnitId = "1a1a1a1a1a1a1a1a",
                                                 .rewardedAdUnitId = "2f2f2f2f2f2f2f2f"}};
  std::unique_ptr<Scene> scene;
};

}  // namespace seeker::testing
