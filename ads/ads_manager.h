#pragma once
// The advertising facade: the one place the game asks for a banner, an
// interstitial or a rewarded video, and the provider base it hands the work to.
// Callers use AdsManager's static operations and never see the ad service.

#include <cstddef>
#include <string>
#include <vector>

#include "core/kernel/callback.h"
#include "core/kernel/program_state.h"
#include "core/kernel/scene.h"
#include "core/kernel/slot.h"

namespace seeker {

/// An event that anyone may subscribe to and unsubscribe from, and that only `Owner` raises.
template <class Owner>
class OwnedEvent {
 public:
  void Subscribe(Callback c) { event_.Subscribe(std::move(c)); }
  /// Takes out the last equal entry; false when there was none.
  bool Unsubscribe(const Callback& c) { return event_.Unsubscribe(c); }
  OwnedEvent& operator+=(Callback c) {
    Subscribe(std::move(c));
    return *this;
  }
  OwnedEvent& operator-=(const Callback& c) {
    Unsubscribe(c);
    return *this;
  }
  std::size_t Count() const { return event_.Count(); }
  std::size_t CountOf(const Callback& c) const { return event_.CountOf(c); }

 private:
  friend Owner;
  void Raise() { event_.Raise(); }
  Event event_;
};

/// The provider base: a component that talks to an ad service and registers
/// itself with AdsManager::InitAds once the service has started.
class IAds : public Component {
 public:
  static const ComponentType& StaticType();
  IAds();

  /// Starts the provider's advertising work and registers with AdsManager::InitAds.
  virtual void InitAds() = 0;
  virtual void ShowBanner() = 0;
  virtual void HideBanner() = 0;
  /// Shows an interstitial if one is ready.
  virtual void ShowInterstitial() = 0;
  /// Shows a rewarded video; runs `rewardCallback` if, and when, the viewer earns the reward.
  virtual void ShowRewarded(Callback rewardCallback) = 0;
  /// Switches banners and interstitials off for good.
  virtual void DisableAds() = 0;
  virtual bool IsRewardedAvailable() = 0;

  /// Raised by the provider after an interstitial has been played. Holds one
  /// do-nothing entry from construction on, so raising it never finds it empty.
  OwnedEvent<IAds> OnInterstitialPlayed;
  /// Raised by the provider each time a rewarded video ends, reward granted or not.
  Event OnRewardedAdComplete;

 protected:
  void OnInterstitialPlayedInvoke();
  bool OnRewardedAdCompleteIsNull() const { return OnRewardedAdComplete.Empty(); }
  /// Raises OnRewardedAdComplete when it has entries.
  void RewardedAdCompleteEvent();
};

class AdsManager : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  static inline InstanceSlot<AdsManager> Instance;

  // Main Settings
  /// Each operation writes its log line; the provider copies this when it registers.
  bool useLogging = false;
  /// Keep-across-levels option: this instance survives level loads, later ones remove themselves.
  bool dntDestroyOnLoad = false;
  bool isTesting = false;
  /// ShowRewarded with a callback runs that callback at once, before asking the provider.
  bool autoUseRewardEvents = false;
  // Keys Settings
  bool useNormalBanner = true;
  bool useInterstitialBanner = true;
  bool useRewardBasedVideo = false;
  /// Seconds of game time (scaled) between two normal interstitials.
  float timeBetweenIntBanner = 60;
  // Banner Keys
  std::string bannerID;
  std::string interstitialID;
  std::string rewardedID;
  std::string sdkKey;

 private:
  static inline ProgramStatic<Handle<IAds>> adsScript{Handle<IAds>()};

 public:
  /// The reward for the next rewarded video; emptied every time a rewarded video ends.
  static inline StaticEvent OnRewardedVideoShown;
  /// Raised every time a rewarded video ends, before OnRewardedVideoShown is emptied.
  static inline StaticEvent OnRewardedVideoShown_Lock;
  /// Raised each time a provider registers.
  static inline StaticEvent OnAdsInitEvent;
  static inline StaticEvent OnAdsNotInitEvent;

 private:
  static inline ProgramStatic<bool> isInit{false};
  static inline ProgramStatic<bool> canShowInterstitial{true};
  std::vector<Callback> _interstitialShownCallbacks;

 public:
  /// The pacing gate: a normal interstitial request may pass.
  static bool CanShowInterstitial() { return canShowInterstitial; }
  void SetKeys(std::string bannerID, std::string interstitialID, std::string rewardedID, std::string sdkKey);

  // With an empty Instance slot every static operation below does nothing and writes nothing.
  static void InitAds(IAds* newAdsScript);
  static void ShowBanner();
  static void HideBanner();
  /// Fire-and-forget. A normal request passes at most once per timeBetweenIntBanner;
  /// an instant one always passes. `callback` runs when the provider reports the
  /// interstitial played; it is dropped when the request does not pass.
  static void ShowInterstitial(bool instantShow = false, Callback callback = {});
  /// Shows a rewarded video whose reward is OnRewardedVideoShown as it is now.
  static void ShowRewarded();
  /// Shows a rewarded video whose reward is `_onRewardedVideoShown`; restarts the pacing period.
  static void ShowRewarded(Callback _onRewardedVideoShown);
  /// Switches banners and interstitials off; held until a provider registers.
  static void DisableAds();
  static bool IsRewardedAvailable();
  /// The next normal interstitial waits a full period from now.
  static void RestartInterstitialTimer();

  void OnCreate() override { InitAwake(); }

 private:
  void InitAwake();
  static void InvokeCallbacks();
  void UpdateInterstitialAvailable();
  static void DelayedDisableAds();
  /// The completion handler appended to every registered provider's OnRewardedAdComplete.
  static void RewardedVideoEnded();
  /// The registered provider while it lives, once the facade is initialised.
  static IAds* ReadyProvider();
};

}  // namespace seeker
