#pragma once
// The ad-mediation service in test mode: what the adapter talks to on these
// machines. It behaves as a real service does in test mode, and it is scripted
// by tests and scenario runs through the plain public methods below.
//
// Time and delivery
//   Advance(seconds)     the World calls it at the start of every frame with the
//                        frame's real (unscaled) seconds: loads in flight progress,
//                        then DeliverEvents() runs.
//   DeliverEvents()      delivers every event queued so far, in order. Events are
//                        only ever delivered here, never inside the request that
//                        caused them; events queued by a handler wait for the next call.
//   ResetSession()       forgets the started state, ads, the banner and queued
//                        events (a fresh program run); keeps settings, latency and fill.
//
// Configuration (stays in force until changed)
//   SetLoadLatency(format, seconds)   seconds of real time a load takes (default 0.5).
//   SetFill(format, fills, code)      whether loads fill; a load that does not fill
//                                     fails with `code` (default NoFill).
//   SetSettings(settings)             the account settings handed to the adapter.
//
// Scripting (the bool ones return false when there was nothing to act on)
//   CompleteNextLoad(format)          the next load of that kind to finish (the one in
//                                     flight, if any) fills, whatever SetFill says.
//   FailNextLoad(format, code)        the next load of that kind to finish fails with code.
//   FailNextDisplay(format, code)     the next show of that kind fails to display with
//                                     code (default DisplayFailed); the ad is used up.
//   WatchRewardedToEnd()              the shown rewarded video is watched to the end:
//                                     received reward, then hidden.
//   CloseRewardedEarly()              the shown rewarded video is closed early: hidden only.
//   ClickRewarded()                   the viewer taps the shown rewarded video: clicked.
//   HideShownInterstitial()           the viewer closes the shown interstitial: hidden.
//   RefreshBanner()                   the banner loads a new ad (a refresh).
//
// Readable state (for tests, scenario output and a desktop front-end)
//   IsStarted(), HasSdkKey()          started; a key was set (the key itself is not shown).
//   Shown()                           the full-screen ad on screen, if any: its format,
//                                     unit and the service time it appeared at.
//   Banner()                          created, unit, position, background, loaded, visible.
//   LoadStateOf(format)               Empty, Loading or Ready.
//   LoadRequests(format), BannerShowRequests(), BannerHideRequests()   request counts.
//   PendingEvents(), Now()            queued events; service seconds so far.
//
// As a real service: one load per kind is in flight at a time (a request meanwhile
// is counted and ignored); a shown ad is used up; showing what is not ready fails
// to display with AdNotReady, and showing over a shown ad with AdAlreadyShowing;
// a load before the start fails with NotInitialized; every start, also a repeated
// one, reports started. Test mode needs no account: any key, even an empty one,
// starts the service, and any unit identifier loads. Nothing here writes a key or an identifier to the log.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/services/mediation_client.h"

namespace seeker {

/// Environment variables of the ad settings. SEEKER_ADS_CONFIG names a file of
/// `NAME=value` lines with the same four names; a variable that is set wins over the file.
namespace AdSettingsEnv {
constexpr const char* kConfigFile = "SEEKER_ADS_CONFIG";
constexpr const char* kSdkKey = "SEEKER_ADS_SDK_KEY";
constexpr const char* kBannerId = "SEEKER_ADS_BANNER_ID";
constexpr const char* kInterstitialId = "SEEKER_ADS_INTERSTITIAL_ID";
constexpr const char* kRewardedId = "SEEKER_ADS_REWARDED_ID";
}  // namespace AdSettingsEnv

/// The account settings from the config file and the environment; empty when unset.
/// Problems with the file are logged by line number and name, never by value.
MediationSettings LoadMediationSettings();

enum class TestAdLoadState { Empty, Loading, Ready };

struct TestShownAd {
  MediationAdFormat format = MediationAdFormat::Interstitial;
  std::string adUnitId;
  double since = 0;  ///< service seconds (Now()) when it appeared
};

struct TestBannerState {
  bool created = false;
  std::string adUnitId;
  MediationBannerPosition position = MediationBannerPosition::BottomCenter;
  MediationColor background;
  bool loaded = false;   ///< holds an ad to show
  bool visible = false;  ///< asked to show and not since to hide
};

class TestMediationService : public IMediationClient {
 public:
  explicit TestMediationService(MediationSettings settings = {});

  // IMediationClient
  MediationSettings BuildSettings() const override { return settings_; }
  void SetSdkKey(std::string_view key) override;
  void InitializeSdk() override;
  void CreateBanner(std::string_view adUnitId, MediationBannerPosition position) override;
  void SetBannerBackgroundColor(std::string_view adUnitId, MediationColor color) override;
  void ShowBanner(std::string_view adUnitId) override;
  void HideBanner(std::string_view adUnitId) override;
  void LoadInterstitial(std::string_view adUnitId) override;
  bool IsInterstitialReady(std::string_view adUnitId) override;
  void ShowInterstitial(std::string_view adUnitId, std::string_view placement, std::string_view customData) override;
  void LoadRewardedAd(std::string_view adUnitId) override;
  bool IsRewardedAdReady(std::string_view adUnitId) override;
  void ShowRewardedAd(std::string_view adUnitId, std::string_view placement, std::string_view customData) override;

  // Time and delivery
  /// Seconds of real time.
  void Advance(float seconds);
  void DeliverEvents();
  void ResetSession();

  // Configuration
  void SetLoadLatency(MediationAdFormat format, float seconds);
  void SetFill(MediationAdFormat format, bool fills, MediationErrorCode noFillCode = MediationErrorCode::NoFill);
  void SetSettings(MediationSettings settings) { settings_ = std::move(settings); }

  // Scripting
  void CompleteNextLoad(MediationAdFormat format);
  void FailNextLoad(MediationAdFormat format, MediationErrorCode code);
  void FailNextDisplay(MediationAdFormat format, MediationErrorCode code = MediationErrorCode::DisplayFailed);
  bool WatchRewardedToEnd();
  bool CloseRewardedEarly();
  bool ClickRewarded();
  bool HideShownInterstitial();
  bool RefreshBanner();

  // Readable state
  bool IsStarted() const { return started_; }
  bool HasSdkKey() const { return !sdkKey_.empty(); }
  const std::optional<TestShownAd>& Shown() const { return shown_; }
  const TestBannerState& Banner() const { return banner_; }
  TestAdLoadState LoadStateOf(MediationAdFormat format) const { return Slot(format).state; }
  int LoadRequests(MediationAdFormat format) const { return Slot(format).requests; }
  int BannerShowRequests() const { return bannerShowRequests_; }
  int BannerHideRequests() const { return bannerHideRequests_; }
  std::size_t PendingEvents() const { return queue_.size(); }
  double Now() const { return now_; }

 private:
  enum class Outcome { ByFill, Fill, Fail };
  struct LoadSlot {
    TestAdLoadState state = TestAdLoadState::Empty;
    std::string adUnitId;
    double due = 0;
    std::uint64_t order = 0;
    int requests = 0;
    // Configuration and scripts.
    float latency = 0.5f;
    bool fills = true;
    MediationErrorCode noFillCode = MediationErrorCode::NoFill;
    Outcome nextOutcome = Outcome::ByFill;
    MediationErrorCode nextFailCode = MediationErrorCode::NoFill;
    std::optional<MediationErrorCode> nextDisplayFailure;
  };

  LoadSlot& Slot(MediationAdFormat format) { return slots_[static_cast<int>(format)]; }
  const LoadSlot& Slot(MediationAdFormat format) const { return slots_[static_cast<int>(format)]; }
  void StartLoad(MediationAdFormat format, std::string_view adUnitId);
  void FinishLoad(MediationAdFormat format);
  void Show(MediationAdFormat format, std::string_view adUnitId, std::string_view placement);
  bool IsReady(MediationAdFormat format, std::string_view adUnitId) const;
  MediationAdInfo Info(MediationAdFormat format, std::string_view adUnitId, std::string_view placement = {}) const;
  void Queue(std::function<void()> delivery) { queue_.push_back(std::move(delivery)); }

  MediationSettings settings_;
  std::string sdkKey_;
  bool started_ = false;
  double now_ = 0;
  std::uint64_t loadOrder_ = 0;
  LoadSlot slots_[3];
  TestBannerState banner_;
  std::optional<TestShownAd> shown_;
  std::string shownPlacement_;
  int bannerShowRequests_ = 0;
  int bannerHideRequests_ = 0;
  std::vector<std::function<void()>> queue_;
  std::vector<std::function<void()>> delivering_;
  bool inDelivery_ = false;
};

}  // namespace seeker
