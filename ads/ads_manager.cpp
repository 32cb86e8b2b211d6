/*
 * Passes the game's ad requests to whichever provider has registered, and carries the provider's
 * reports back as callbacks and events. The show and hide operations look up the facade in
 * Instance and the provider through ReadyProvider, and forward nothing unless both are present.
 * The registration, its isInit flag and the interstitial pacing gate are shared by all instances,
 * whereas settings, pending timers and queued interstitial callbacks belong to one. A provider has
 * to register through InitAds before requests reach it; a DisableAds made earlier waits on
 * OnAdsInitEvent.
 */
#include "ads/ads_manager.h"

#include <exception>
#include <utility>

#include "core/kernel/log.h"

namespace seeker {

namespace {
// The provider's raise is where game code meets the ad service's dispatch: a
// handler that fails ends that raise (the handlers behind it do not run) and
// is reported, but never escapes into the service.
template <class Raise>
void RaiseReported(const char* what, Raise&& raise) {
  try {
    raise();
  } catch (const std::exception& e) {
    Log::Error(std::string(what) + " handler failed: " + e.what());
  } catch (...) {
    Log::Error(std::string(what) + " handler failed");
  }
}
}  // namespace

// ------------------------------------------------------------------- IAds

IAds::IAds() { OnInterstitialPlayed.Subscribe(Callback::FromFunction([] {})); }

void IAds::OnInterstitialPlayedInvoke() {
  RaiseReported("Interstitial played", [this] { OnInterstitialPlayed.Raise(); });
}

void IAds::RewardedAdCompleteEvent() {
  if (OnRewardedAdComplete.Empty()) return;
  RaiseReported("Rewarded ad complete", [this] { OnRewardedAdComplete.Raise(); });
}

const ComponentType& IAds::StaticType() {
  static const ComponentType type = ComponentType::Builder<IAds>("IAds")
                                        .Operation("InitAds", &IAds::InitAds)
                                        .Operation("ShowBanner", &IAds::ShowBanner)
                                        .Operation("HideBanner", &IAds::HideBanner)
                                        .Operation("ShowInterstitial", &IAds::ShowInterstitial)
                                        .Operation("DisableAds", &IAds::DisableAds)
                                        .Operation("IsRewardedAvailable", &IAds::IsRewardedAvailable)
                                        .Build();
  return type;
}

// ------------------------------------------------------------- AdsManager

const ComponentType& AdsManager::StaticType() {
  static const ComponentType type =
      ComponentType::Builder<AdsManager>("AdsManager")
          // Main Settings
          .Field("useLogging", &AdsManager::useLogging)
          .Field("dntDestroyOnLoad", &AdsManager::dntDestroyOnLoad)
          .Field("isTesting", &AdsManager::isTesting)
          .Field("autoUseRewardEvents", &AdsManager::autoUseRewardEvents)
          // Keys Settings
          .Field("useNormalBanner", &AdsManager::useNormalBanner)
          .Field("useInterstitialBanner", &AdsManager::useInterstitialBanner)
          .Field("useRewardBasedVideo", &AdsManager::useRewardBasedVideo)
          .Field("timeBetweenIntBanner", &AdsManager::timeBetweenIntBanner)
          // Banner Keys
          .Field("bannerID", &AdsManager::bannerID)
          .Field("interstitialID", &AdsManager::interstitialID)
          .Field("rewardedID", &AdsManager::rewardedID)
          .Field("sdkKey", &AdsManager::sdkKey)
          .Operation("SetKeys", &AdsManager::SetKeys)
          // Run by the delayed call that reopens the pacing gate.
          .Operation("UpdateInterstitialAvailable", &AdsManager::UpdateInterstitialAvailable)
          .Build();
  return type;
}

void AdsManager::InitAwake() {
  if (dntDestroyOnLoad) {
    // Leaving here keeps isInit as it is, so the kept instance's provider stays registered when a
    // later duplicate is created.
    if (!ClaimKeptInstance(Instance, this)) return;
  }
  // A closed gate's reopening was a delayed call on the instance that held the
  // slot; when that instance has gone, this one takes the reopening over.
  bool previousGone = !Instance.Get() || Instance.Get() == this;
  Instance.Set(this);
  isInit = false;
  // The gate is shared but its timer is not, so without this a closed gate could stay closed. A
  // full period is started: if the old instance went 40 seconds into a 60-second wait, the new one
  // waits another 60. The IsInvoking test avoids a second timer.
  if (previousGone && !canShowInterstitial && !IsInvoking("UpdateInterstitialAvailable"))
    Invoke("UpdateInterstitialAvailable", timeBetweenIntBanner);
}

// MediationManager reads the three ad unit identifiers when it prepares each kind of ad, so they
// must be set before the service reports its start. An empty one leaves the provider's build
// setting in use.
void AdsManager::SetKeys(std::string bannerID, std::string interstitialID, std::string rewardedID,
                         std::string sdkKey) {
  this->bannerID = std::move(bannerID);
  this->interstitialID = std::move(interstitialID);
  this->rewardedID = std::move(rewardedID);
  this->sdkKey = std::move(sdkKey);
}

IAds* AdsManager::ReadyProvider() { return isInit ? adsScript.Value().Get() : nullptr; }

void AdsManager::InitAds(IAds* newAdsScript) {
  AdsManager* self = Instance.Get();
  if (!self || !newAdsScript) return;
  adsScript = Handle<IAds>(newAdsScript);
  // Every call appends another entry, so one provider registering twice would have each ended
  // video handled twice; MediationManager's started_ flag guards its own start against that.
  newAdsScript->OnRewardedAdComplete.Subscribe(Callback::Static<&AdsManager::RewardedVideoEnded>());
  // Set before the raise so that an OnAdsInitEvent handler that asks for an ad finds ReadyProvider
  // open.
  isInit = true;
  OnAdsInitEvent.Raise();
  if (self->useLogging) Log::Info("AdsManager initialized!");
}

void AdsManager::RewardedVideoEnded() {
  OnRewardedVideoShown_Lock.Raise();
  OnRewardedVideoShown.Clear();
}

void AdsManager::ShowBanner() {
  AdsManager* self = Instance.Get();
  IAds* ads = ReadyProvider();
  if (!self || !ads) return;
  if (self->useLogging) Log::Info("AdsManager ShowBanner!");
  ads->ShowBanner();
}

void AdsManager::HideBanner() {
  AdsManager* self = Instance.Get();
  IAds* ads = ReadyProvider();
  if (!self || !ads) return;
  if (self->useLogging) Log::Info("AdsManager HideBanner!");
  ads->HideBanner();
}

// Example with a 60-second period: a normal request at 0 passes and closes the gate, one at 30 is
// dropped along with its callback, an instant one at 30 passes without moving the timer, and a
// normal one passes again once the timer has fired at 60.
void AdsManager::ShowInterstitial(bool instantShow, Callback callback) {
  AdsManager* self = Instance.Get();
  IAds* ads = ReadyProvider();
  if (!self || !ads) return;
  if (!instantShow && !canShowInterstitial) return;
  if (self->useLogging) Log::Info(instantShow ? "AdsManager ShowInterstitial! Instant!" : "AdsManager ShowInterstitial!");
  if (callback) {
    // Queued and subscribed before the provider is asked, so a provider that reports at once still
    // finds the callback. Each queued callback adds its own InvokeCallbacks entry, and each run of
    // InvokeCallbacks takes one out.
    self->_interstitialShownCallbacks.push_back(std::move(callback));
    ads->OnInterstitialPlayed.Subscribe(Callback::Static<&AdsManager::InvokeCallbacks>());
  }
  ads->ShowInterstitial();
  if (!instantShow) {
    // Closes even when the provider showed nothing: the facade is never told.
    canShowInterstitial = false;
    self->Invoke("UpdateInterstitialAvailable", self->timeBetweenIntBanner);
  }
}

void AdsManager::UpdateInterstitialAvailable() {
  canShowInterstitial = true;
  if (useLogging) Log::Info("AdsManager Can Show Interstitial!");
}

void AdsManager::RestartInterstitialTimer() {
  AdsManager* self = Instance.Get();
  if (!self) return;
  // Without the cancel, an older call due in 10 seconds would reopen the gate then and cut a
  // 60-second wait short.
  self->CancelInvoke("UpdateInterstitialAvailable");
  canShowInterstitial = false;
  self->Invoke("UpdateInterstitialAvailable", self->timeBetweenIntBanner);
  if (self->useLogging) Log::Info("AdsManager Restart Interstitial Timer!");
}

void AdsManager::InvokeCallbacks() {
  if (IAds* ads = adsScript.Value().Get())
    ads->OnInterstitialPlayed.Unsubscribe(Callback::Static<&AdsManager::InvokeCallbacks>());
  AdsManager* self = Instance.Get();
  if (!self) return;
  std::vector<Callback>& queue = self->_interstitialShownCallbacks;
  if (queue.empty()) return;
  // Run a copy, as a callback may queue another; only what ran is taken out, so
  // a callback that throws leaves the whole queue in place.
  const std::vector<Callback> run = queue;
  for (const Callback& c : run) c();
  // If A and B were waiting and A queued C, run holds A and B, the queue holds A, B and C, and
  // taking two from the front leaves C for a later report.
  queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(run.size()));
}

// The copied handler list matters because RewardedVideoEnded empties OnRewardedVideoShown. The
// pacing timer is left alone here, unlike in the overload that takes a callback.
void AdsManager::ShowRewarded() {
  AdsManager* self = Instance.Get();
  IAds* ads = ReadyProvider();
  if (!self || !ads) return;
  if (self->useLogging) Log::Info("AdsManager ShowRewarded!");
  // The reward is the handlers subscribed now; later ones are not part of it.
  ads->ShowRewarded(Callback::FromFunction([handlers = OnRewardedVideoShown.Entries()] {
    for (const Callback& h : handlers) h();
  }));
}

void AdsManager::ShowRewarded(Callback _onRewardedVideoShown) {
  AdsManager* self = Instance.Get();
  if (!self) return;
  // Comes before the provider check, so with autoUseRewardEvents the callback runs even when no
  // provider is registered.
  if (_onRewardedVideoShown && self->autoUseRewardEvents) _onRewardedVideoShown();
  IAds* ads = ReadyProvider();
  if (!ads) return;
  if (self->useLogging) Log::Info("AdsManager ShowRewarded!");
  ads->ShowRewarded(std::move(_onRewardedVideoShown));
  RestartInterstitialTimer();
}

bool AdsManager::IsRewardedAvailable() {
  AdsManager* self = Instance.Get();
  IAds* ads = ReadyProvider();
  if (!self || !ads) return false;
  if (self->useLogging)
    Log::Info(std::string("AdsManager IsRewardedAvailable: ") + (ads->IsRewardedAvailable() ? "True" : "False"));
  return ads->IsRewardedAvailable();
}

void AdsManager::DisableAds() {
  AdsManager* self = Instance.Get();
  if (!self) return;
  if (self->useLogging) Log::Info("AdsManager DisableAds!");
  if (isInit) {
    DelayedDisableAds();
  } else {
    OnAdsInitEvent.Subscribe(Callback::Static<&AdsManager::DelayedDisableAds>());
  }
}

void AdsManager::DelayedDisableAds() {
  AdsManager* self = Instance.Get();
  if (self && self->useLogging) Log::Info("AdsManager Delayed DisableAds!");
  // Taken out so that a later provider's registration does not run this held request again.
  OnAdsInitEvent.Unsubscribe(Callback::Static<&AdsManager::DelayedDisableAds>());
  if (IAds* ads = adsScript.Value().Get()) ads->DisableAds();
}

}  // namespace seeker
