#pragma once
// The game's ad provider: drives the ad-mediation service (IMediationClient,
// found through the host), registers with AdsManager once the service has
// started, keeps one interstitial and one rewarded video loaded, shows the
// banner at the bottom centre, and keeps the stored no-ads state.

#include <functional>
#include <string>
#include <vector>

#include "ads/ads_manager.h"
#include "core/kernel/routine.h"
#include "core/kernel/slot.h"
#include "core/services/mediation_client.h"

namespace seeker {

class MediationManager : public IAds {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  static inline InstanceSlot<MediationManager> Instance;

  void InitAds() override;
  void ShowBanner() override;
  void HideBanner() override;
  void ShowInterstitial() override;
  void ShowRewarded(Callback rewardCallback) override;
  void DisableAds() override;
  bool IsRewardedAvailable() override;

  void OnCreate() override;
  void OnBeforeFirstFrame() override;
  void OnDestroy() override;

 protected:
  // Build settings, from the operator's settings (empty when unset); never logged.
  std::string ServiceSdkKey;
  std::string InterstitialAdUnitId;
  std::string RewardedAdUnitId;
  std::string BannerAdUnitId;

 private:
  bool isBannerShowing = false;
  /// The no-ads state: no banner and no interstitial is shown.
  bool adsDisabled = false;
  bool useLogging = false;
  std::string noAdsPrefKey = "MediationNoAds";
  Callback currentRewardCallback;
  // The service says it has started each time any adapter starts it: this one prepares once.
  bool started_ = false;

  // Both also run by the delayed call by name.
  void LoadInterstitial();
  void LoadRewardedAd();
  void InitializeBannerAds();
  void InitializeInterstitialAds();
  void InitializeRewardedAds();
  void ToggleBannerVisibility();
  Routine WaitEndOfFrame();

  void OnSdkStarted(const MediationConfiguration& configuration);
  void OnBannerAdLoadedEvent(const std::string& adUnitId, const MediationAdInfo& adInfo);
  void OnBannerAdLoadFailedEvent(const std::string& adUnitId, const MediationErrorInfo& errorInfo);
  void OnInterstitialLoadedEvent(const std::string& adUnitId, const MediationAdInfo& adInfo);
  void OnInterstitialFailedEvent(const std::string& adUnitId, const MediationErrorInfo& errorInfo);
  void InterstitialFailedToDisplayEvent(const std::string& adUnitId, const MediationErrorInfo& errorInfo,
                                        const MediationAdInfo& adInfo);
  void OnInterstitialDismissedEvent(const std::string& adUnitId, const MediationAdInfo& adInfo);
  void OnRewardedAdLoadedEvent(const std::string& adUnitId, const MediationAdInfo& adInfo);
  void OnRewardedAdFailedEvent(const std::string& adUnitId, const MediationErrorInfo& errorInfo);
  void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, const MediationErrorInfo& errorInfo,
                                        const MediationAdInfo& adInfo);
  void OnRewardedAdDisplayedEvent(const std::string& adUnitId, const MediationAdInfo& adInfo);
  void OnRewardedAdClickedEvent(const std::string& adUnitId, const MediationAdInfo& adInfo);
  void OnRewardedAdDismissedEvent(const std::string& adUnitId, const MediationAdInfo& adInfo);
  void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const MediationReward& reward,
                                       const MediationAdInfo& adInfo);

  // Left empty: whether to pause the game's sound around full-screen ads is open.
  void IOSFIXStopSound() {}
  void IOSFIXStartSound() {}

  IMediationClient* Client() const;
  /// Subscribes `handler` to a service event, to be removed when this adapter goes.
  template <class... A>
  void Listen(IMediationClient& client, MediationEvent<A...>& event, void (MediationManager::*handler)(A...));

  IMediationClient* subscribedClient_ = nullptr;
  std::vector<std::function<void()>> unsubscribes_;
};

}  // namespace seeker
