/*
 * Turns the mediation service's events into a self-renewing supply of ads for the facade. Control
 * starts in OnBeforeFirstFrame, which subscribes to the service's start and then starts it; the
 * start event leads through InitAds to registration with AdsManager and to preparing the ad kinds
 * its settings enable. From then on the event handlers load again after a failure or a dismissal,
 * while the facade's requests show what is ready. isBannerShowing, adsDisabled and
 * currentRewardCallback link the two sides, and OnDestroy ends the subscriptions.
 */
#include "ads/mediation_manager.h"

#include <utility>

#include "core/kernel/log.h"
#include "core/services/device_state.h"
#include "core/services/preferences.h"

namespace seeker {

namespace {
// Pause before a failed load is tried again, so that a lasting failure does not turn into an
// unbroken run of requests.
constexpr float kReloadDelaySeconds = 3;

// Ad unit identifiers belong to the operator's account and stay out of the log.
std::string Hidden(std::string_view adUnitId) { return adUnitId.empty() ? std::string() : std::string("[hidden]"); }

std::string CodeName(const MediationErrorInfo& errorInfo) {
  return std::string(MediationErrorCodeName(errorInfo.code));
}

// A facade setting left empty keeps the build setting, so that secrets can
// live in settings rather than in level files.
void TakeSetting(std::string& buildSetting, const std::string& facadeSetting) {
  if (!facadeSetting.empty()) buildSetting = facadeSetting;
}
}  // namespace

// The two operations are here for the retry after a failed load: Invoke calls them by name, so
// these strings and those in the failure handlers must agree.
const ComponentType& MediationManager::StaticType() {
  // The key and the unit identifiers stay out of the table: inspectors and
  // scenario output must not show them.
  static const ComponentType type = ComponentType::Builder<MediationManager>("MediationManager")
                                        .Base(IAds::StaticType())
                                        .Private("isBannerShowing", &MediationManager::isBannerShowing)
                                        .Private("adsDisabled", &MediationManager::adsDisabled)
                                        .Private("useLogging", &MediationManager::useLogging)
                                        .Private("noAdsPrefKey", &MediationManager::noAdsPrefKey)
                                        .Operation("LoadInterstitial", &MediationManager::LoadInterstitial)
                                        .Operation("LoadRewardedAd", &MediationManager::LoadRewardedAd)
                                        .Build();
  return type;
}

// Looked up afresh on each call and null when the host has no client, so callers have to test the
// result before using it.
IMediationClient* MediationManager::Client() const { return GetHost().Find<IMediationClient>(); }

// Subscribes a member function through a handle and keeps a matching removal function for
// OnDestroy. The template arguments carry the event's parameter types, so a handler whose
// signature differs from the event does not compile.
template <class... A>
void MediationManager::Listen(IMediationClient& client, MediationEvent<A...>& event,
                              void (MediationManager::*handler)(A...)) {
  // The handle also keeps out a call between the destruction request and OnDestroy.
  Handle<MediationManager> self(this);
  MediationSubscription id = event.Subscribe([self, handler](A... args) {
    if (MediationManager* m = self.Get()) (m->*handler)(args...);
  });
  subscribedClient_ = &client;
  // Holds a reference to an event inside the client, so it must not be run once that client has
  // gone; OnDestroy compares clients first.
  unsubscribes_.push_back([&event, id] { event.Unsubscribe(id); });
}

void MediationManager::OnCreate() {
  Instance.Set(this);
  if (IMediationClient* client = Client()) {
    MediationSettings settings = client->BuildSettings();
    ServiceSdkKey = std::move(settings.sdkKey);
    InterstitialAdUnitId = std::move(settings.interstitialAdUnitId);
    RewardedAdUnitId = std::move(settings.rewardedAdUnitId);
    BannerAdUnitId = std::move(settings.bannerAdUnitId);
  }
}

void MediationManager::OnBeforeFirstFrame() {
  IMediationClient* client = Client();
  if (!client) return;
  // Subscribing comes before InitializeSdk so that a client reporting its start within that call
  // is still heard; the key likewise has to be in place by then.
  Listen(*client, client->OnSdkInitialized, &MediationManager::OnSdkStarted);
  client->SetSdkKey(ServiceSdkKey);
  client->InitializeSdk();
}

void MediationManager::OnDestroy() {
  // Only into the client that is still the host's: one that was taken away may be gone.
  if (subscribedClient_ && Client() == subscribedClient_)
    for (auto& unsubscribe : unsubscribes_) unsubscribe();
  unsubscribes_.clear();
  subscribedClient_ = nullptr;
  currentRewardCallback = {};
}

void MediationManager::OnSdkStarted(const MediationConfiguration&) {
  // A later adapter (another level's) starting the service again must not make this one
  // register and subscribe a second time: each event would then be served twice.
  if (started_) return;
  // Set before InitAds so that a start event arriving during the preparation is turned away as
  // well.
  started_ = true;
  if (AdsManager* facade = AdsManager::Instance.Get()) TakeSetting(ServiceSdkKey, facade->sdkKey);
  InitAds();
}

void MediationManager::InitAds() {
  AdsManager* facade = AdsManager::Instance.Get();
  if (!facade) return;
  IPreferences* prefs = GetHost().Find<IPreferences>();
  // The key's presence alone decides, whatever value is stored. Both this and useLogging are read
  // before registering, because registering can run a held DisableAds, which logs and sets
  // adsDisabled; a later read could overwrite that when there is no preference store.
  adsDisabled = prefs && prefs->HasKey(noAdsPrefKey);
  useLogging = facade->useLogging;
  // A DisableAds that the facade was holding runs here, before anything is prepared.
  AdsManager::InitAds(this);
  if (useLogging) Log::Info("Mediation SDK Initialized");
  // The no-ads state does not stop the preparation: ShowBanner and ShowInterstitial check it when
  // asked, and rewarded videos do not depend on it.
  if (facade->useNormalBanner) InitializeBannerAds();
  if (facade->useInterstitialBanner) InitializeInterstitialAds();
  if (facade->useRewardBasedVideo) InitializeRewardedAds();
}

void MediationManager::InitializeBannerAds() {
  IMediationClient* client = Client();
  if (!client) return;
  if (AdsManager* facade = AdsManager::Instance.Get()) TakeSetting(BannerAdUnitId, facade->bannerID);
  client->CreateBanner(BannerAdUnitId, MediationBannerPosition::BottomCenter);
  client->SetBannerBackgroundColor(BannerAdUnitId, MediationColor{0, 0, 0, 0});
  Listen(*client, client->OnBannerLoaded, &MediationManager::OnBannerAdLoadedEvent);
  Listen(*client, client->OnBannerLoadFailed, &MediationManager::OnBannerAdLoadFailedEvent);
}

void MediationManager::InitializeInterstitialAds() {
  IMediationClient* client = Client();
  if (!client) return;
  if (AdsManager* facade = AdsManager::Instance.Get()) TakeSetting(InterstitialAdUnitId, facade->interstitialID);
  // Handlers go in before the first load, so that an early failure still reaches the retry. The
  // load after them starts the cycle: a failed load is repeated 3 seconds later, a failed display
  // or a dismissal leads to a new load at once.
  Listen(*client, client->OnInterstitialLoaded, &MediationManager::OnInterstitialLoadedEvent);
  Listen(*client, client->OnInterstitialLoadFailed, &MediationManager::OnInterstitialFailedEvent);
  Listen(*client, client->OnInterstitialDisplayFailed, &MediationManager::InterstitialFailedToDisplayEvent);
  Listen(*client, client->OnInterstitialHidden, &MediationManager::OnInterstitialDismissedEvent);
  LoadInterstitial();
}

void MediationManager::InitializeRewardedAds() {
  IMediationClient* client = Client();
  if (!client) return;
  if (AdsManager* facade = AdsManager::Instance.Get()) TakeSetting(RewardedAdUnitId, facade->rewardedID);
  Listen(*client, client->OnRewardedLoaded, &MediationManager::OnRewardedAdLoadedEvent);
  Listen(*client, client->OnRewardedLoadFailed, &MediationManager::OnRewardedAdFailedEvent);
  Listen(*client, client->OnRewardedDisplayFailed, &MediationManager::OnRewardedAdFailedToDisplayEvent);
  Listen(*client, client->OnRewardedDisplayed, &MediationManager::OnRewardedAdDisplayedEvent);
  Listen(*client, client->OnRewardedClicked, &MediationManager::OnRewardedAdClickedEvent);
  Listen(*client, client->OnRewardedHidden, &MediationManager::OnRewardedAdDismissedEvent);
  Listen(*client, client->OnRewardedReceivedReward, &MediationManager::OnRewardedAdReceivedRewardEvent);
  LoadRewardedAd();
}

void MediationManager::LoadInterstitial() {
  if (IMediationClient* client = Client()) client->LoadInterstitial(InterstitialAdUnitId);
}

void MediationManager::LoadRewardedAd() {
  if (IMediationClient* client = Client()) client->LoadRewardedAd(RewardedAdUnitId);
}

// ------------------------------------------------------- the facade's requests

void MediationManager::ShowBanner() {
  // Also called for each banner load event, so the flag keeps repeated loads from showing a banner
  // twice, and adsDisabled keeps one that loads after DisableAds from appearing.
  if (isBannerShowing || adsDisabled) return;
  IMediationClient* client = Client();
  if (!client) return;
  client->ShowBanner(BannerAdUnitId);
  isBannerShowing = true;
}

void MediationManager::HideBanner() {
  // adsDisabled is not tested here, because WaitEndOfFrame sets it before calling this to remove
  // the banner.
  if (!isBannerShowing) return;
  IMediationClient* client = Client();
  if (!client) return;
  client->HideBanner(BannerAdUnitId);
  isBannerShowing = false;
}

void MediationManager::ToggleBannerVisibility() {
  IMediationClient* client = Client();
  if (!client) return;
  if (isBannerShowing) {
    client->HideBanner(BannerAdUnitId);
  } else {
    client->ShowBanner(BannerAdUnitId);
  }
  isBannerShowing = !isBannerShowing;
}

void MediationManager::ShowInterstitial() {
  IMediationClient* client = Client();
  if (!client) return;
  // When nothing is ready the request ends without a word to the facade, and no load is started:
  // the event handlers see to that.
  if (client->IsInterstitialReady(InterstitialAdUnitId) && !adsDisabled)
    client->ShowInterstitial(InterstitialAdUnitId, {}, {});
}

void MediationManager::ShowRewarded(Callback rewardCallback) {
  IMediationClient* client = Client();
  // Leaves before the callback is stored, so a request that cannot be met does not replace one
  // still held from an earlier video that failed to display.
  if (!client || !client->IsRewardedAdReady(RewardedAdUnitId)) return;
  currentRewardCallback = std::move(rewardCallback);
  client->ShowRewardedAd(RewardedAdUnitId, {}, {});
}

bool MediationManager::IsRewardedAvailable() {
  IMediationClient* client = Client();
  return client && client->IsRewardedAdReady(RewardedAdUnitId);
}

void MediationManager::DisableAds() { StartRoutine("WaitEndOfFrame", WaitEndOfFrame()); }

Routine MediationManager::WaitEndOfFrame() {
  if (useLogging) Log::Info("Mediation RemoveAds!");
  // Flag and stored key are set before the wait, so a banner loading or an interstitial requested
  // in the meantime is already refused, and a later InitAds finds the key.
  adsDisabled = true;
  if (IPreferences* prefs = GetHost().Find<IPreferences>()) prefs->SetInt(noAdsPrefKey, 1);
  // The full qualification is needed because the plain name means this method inside the class.
  co_await ::seeker::WaitEndOfFrame{};
  HideBanner();
}

// ------------------------------------------------------ the service's events

void MediationManager::OnBannerAdLoadedEvent(const std::string& adUnitId, const MediationAdInfo&) {
  if (useLogging) Log::Info("Banner ad loaded! " + Hidden(adUnitId));
  ShowBanner();
}

void MediationManager::OnBannerAdLoadFailedEvent(const std::string& adUnitId, const MediationErrorInfo& errorInfo) {
  if (useLogging) Log::Info("Banner ad failed to load! " + Hidden(adUnitId) + "|" + CodeName(errorInfo));
  // Clears isBannerShowing too, without which ShowBanner would return early and the next banner to
  // load would not be shown.
  HideBanner();
}

void MediationManager::OnInterstitialLoadedEvent(const std::string&, const MediationAdInfo&) {
  if (useLogging) Log::Info("Interstitial loaded");
}

void MediationManager::OnInterstitialFailedEvent(const std::string&, const MediationErrorInfo& errorInfo) {
  if (useLogging) Log::Info("Interstitial failed to load with error code: " + CodeName(errorInfo));
  Invoke("LoadInterstitial", kReloadDelaySeconds);
}

void MediationManager::InterstitialFailedToDisplayEvent(const std::string&, const MediationErrorInfo& errorInfo,
                                                        const MediationAdInfo&) {
  if (useLogging) Log::Info("Interstitial failed to display with error code: " + CodeName(errorInfo));
  LoadInterstitial();
}

void MediationManager::OnInterstitialDismissedEvent(const std::string&, const MediationAdInfo&) {
  if (useLogging) Log::Info("Interstitial dismissed");
  LoadInterstitial();
}

void MediationManager::OnRewardedAdLoadedEvent(const std::string&, const MediationAdInfo&) {
  if (useLogging) Log::Info("Rewarded ad loaded");
}

void MediationManager::OnRewardedAdFailedEvent(const std::string&, const MediationErrorInfo& errorInfo) {
  if (useLogging) Log::Info("Rewarded ad failed to load with error code: " + CodeName(errorInfo));
  Invoke("LoadRewardedAd", kReloadDelaySeconds);
}

void MediationManager::OnRewardedAdFailedToDisplayEvent(const std::string&, const MediationErrorInfo& errorInfo,
                                                        const MediationAdInfo&) {
  if (useLogging) Log::Info("Rewarded ad failed to display with error code: " + CodeName(errorInfo));
  // The reward callback stays held: the facade's handlers wait for a later video.
  LoadRewardedAd();
}

void MediationManager::OnRewardedAdDisplayedEvent(const std::string&, const MediationAdInfo&) {
  if (useLogging) Log::Info("Rewarded ad displayed");
}

void MediationManager::OnRewardedAdClickedEvent(const std::string&, const MediationAdInfo&) {
  if (useLogging) Log::Info("Rewarded ad clicked");
}

void MediationManager::OnRewardedAdDismissedEvent(const std::string&, const MediationAdInfo&) {
  if (useLogging) Log::Info("Rewarded ad dismissed");
  LoadRewardedAd();
  // A video closed without its reward must not pay out later. Emptied before the completion event,
  // so that a handler that starts another video there keeps its new callback.
  currentRewardCallback = {};
  if (!OnRewardedAdCompleteIsNull()) RewardedAdCompleteEvent();
}

void MediationManager::OnRewardedAdReceivedRewardEvent(const std::string&, const MediationReward&,
                                                       const MediationAdInfo&) {
  if (useLogging) Log::Info("Rewarded ad received reward");
  // Taken out before it runs, so that a request made by the reward keeps its own callback.
  Callback reward = std::exchange(currentRewardCallback, Callback());
  // Empty when the request came without a callback or the reward was already handed out; the
  // completion event is raised all the same.
  if (reward) reward();
  if (!OnRewardedAdCompleteIsNull()) RewardedAdCompleteEvent();
}

}  // namespace seeker
