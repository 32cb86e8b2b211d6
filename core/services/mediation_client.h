#pragma once
// The ad-mediation service's client library, as the adapter calls it. The host
// provides one (Host::Find<IMediationClient>()); the test-mode service in host/
// is one. Every event is delivered on the main thread at a frame boundary,
// never inside the request that caused it.
//
// The service key and the ad unit identifiers belong to the operator's service
// account: they come from settings, and are never compiled in or logged.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace seeker {

enum class MediationErrorCode {
  Unspecified,
  NoFill,
  NetworkError,
  NetworkTimeout,
  NotInitialized,
  InvalidRequest,
  AdNotReady,
  AdAlreadyShowing,
  DisplayFailed,
  InternalError,
};

/// The symbolic name, as log lines write it ("NoFill").
constexpr std::string_view MediationErrorCodeName(MediationErrorCode code) {
  switch (code) {
    case MediationErrorCode::Unspecified: return "Unspecified";
    case MediationErrorCode::NoFill: return "NoFill";
    case MediationErrorCode::NetworkError: return "NetworkError";
    case MediationErrorCode::NetworkTimeout: return "NetworkTimeout";
    case MediationErrorCode::NotInitialized: return "NotInitialized";
    case MediationErrorCode::InvalidRequest: return "InvalidRequest";
    case MediationErrorCode::AdNotReady: return "AdNotReady";
    case MediationErrorCode::AdAlreadyShowing: return "AdAlreadyShowing";
    case MediationErrorCode::DisplayFailed: return "DisplayFailed";
    case MediationErrorCode::InternalError: return "InternalError";
  }
  return "Unspecified";
}

enum class MediationAdFormat { Banner, Interstitial, Rewarded };

constexpr std::string_view MediationAdFormatName(MediationAdFormat format) {
  switch (format) {
    case MediationAdFormat::Banner: return "Banner";
    case MediationAdFormat::Interstitial: return "Interstitial";
    case MediationAdFormat::Rewarded: return "Rewarded";
  }
  return "Banner";
}

enum class MediationBannerPosition { TopLeft, TopCenter, TopRight, Centered, BottomLeft, BottomCenter, BottomRight };

/// Red, green, blue, alpha, each 0..1.
struct MediationColor {
  float r = 0, g = 0, b = 0, a = 1;
  friend bool operator==(const MediationColor&, const MediationColor&) = default;
};

/// Handed to the started handler.
struct MediationConfiguration {
  bool testMode = false;
};

/// Describes a served ad; passed through by the game, never read.
struct MediationAdInfo {
  std::string adUnitIdentifier;
  MediationAdFormat format = MediationAdFormat::Banner;
  std::string networkName;
  std::string placement;
};

struct MediationErrorInfo {
  MediationErrorCode code = MediationErrorCode::Unspecified;
  std::string message;
};

struct MediationReward {
  std::string label;
  int amount = 0;
};

/// The account's build settings. Secrets: never log them.
struct MediationSettings {
  std::string sdkKey;
  std::string bannerAdUnitId;
  std::string interstitialAdUnitId;
  std::string rewardedAdUnitId;
};

using MediationSubscription = std::uint64_t;

/// One of the service's result events. Subscriptions are removable, so that a
/// subscriber that goes away is never called again.
template <class... Args>
class MediationEvent {
 public:
  using Handler = std::function<void(Args...)>;

  MediationSubscription Subscribe(Handler handler) {
    entries_.push_back({nextId_, std::move(handler)});
    return nextId_++;
  }
  /// A handler removed while the event is being raised is not called by that raise.
  void Unsubscribe(MediationSubscription id) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->id == id) {
        entries_.erase(it);
        return;
      }
    }
  }
  std::size_t Count() const { return entries_.size(); }

  /// Runs the handlers subscribed when the raise begins, in order. For the service only.
  void Raise(Args... args) {
    std::vector<MediationSubscription> ids;
    ids.reserve(entries_.size());
    for (const Entry& e : entries_) ids.push_back(e.id);
    for (MediationSubscription id : ids) {
      Handler handler;
      for (const Entry& e : entries_)
        if (e.id == id) handler = e.handler;
      if (handler) handler(args...);
    }
  }

 private:
  struct Entry {
    MediationSubscription id;
    Handler handler;
  };
  std::vector<Entry> entries_;
  MediationSubscription nextId_ = 1;
};

class IMediationClient {
 public:
  virtual ~IMediationClient() = default;

  /// The account's key and ad unit identifiers as this build carries them.
  virtual MediationSettings BuildSettings() const = 0;

  // Service start.
  virtual void SetSdkKey(std::string_view key) = 0;
  /// Starts the service without naming ad units; OnSdkInitialized follows.
  virtual void InitializeSdk() = 0;

  // Banner. Loads when created; OnBannerLoaded follows each load (and each refresh).
  virtual void CreateBanner(std::string_view adUnitId, MediationBannerPosition position) = 0;
  virtual void SetBannerBackgroundColor(std::string_view adUnitId, MediationColor color) = 0;
  virtual void ShowBanner(std::string_view adUnitId) = 0;
  virtual void HideBanner(std::string_view adUnitId) = 0;

  // Interstitial. An empty placement or custom data means none.
  virtual void LoadInterstitial(std::string_view adUnitId) = 0;
  virtual bool IsInterstitialReady(std::string_view adUnitId) = 0;
  virtual void ShowInterstitial(std::string_view adUnitId, std::string_view placement,
                                std::string_view customData) = 0;

  // Rewarded video.
  virtual void LoadRewardedAd(std::string_view adUnitId) = 0;
  virtual bool IsRewardedAdReady(std::string_view adUnitId) = 0;
  virtual void ShowRewardedAd(std::string_view adUnitId, std::string_view placement,
                              std::string_view customData) = 0;

  // Events. The ad unit identifier comes first; records are transient, copy what you keep.
  MediationEvent<const MediationConfiguration&> OnSdkInitialized;

  MediationEvent<const std::string&, const MediationAdInfo&> OnBannerLoaded;
  MediationEvent<const std::string&, const MediationErrorInfo&> OnBannerLoadFailed;

  MediationEvent<const std::string&, const MediationAdInfo&> OnInterstitialLoaded;
  MediationEvent<const std::string&, const MediationErrorInfo&> OnInterstitialLoadFailed;
  MediationEvent<const std::string&, const MediationAdInfo&> OnInterstitialDisplayed;
  MediationEvent<const std::string&, const MediationErrorInfo&, const MediationAdInfo&> OnInterstitialDisplayFailed;
  MediationEvent<const std::string&, const MediationAdInfo&> OnInterstitialHidden;

  MediationEvent<const std::string&, const MediationAdInfo&> OnRewardedLoaded;
  MediationEvent<const std::string&, const MediationErrorInfo&> OnRewardedLoadFailed;
  MediationEvent<const std::string&, const MediationErrorInfo&, const MediationAdInfo&> OnRewardedDisplayFailed;
  MediationEvent<const std::string&, const MediationAdInfo&> OnRewardedDisplayed;
  MediationEvent<const std::string&, const MediationAdInfo&> OnRewardedClicked;
  MediationEvent<const std::string&, const MediationAdInfo&> OnRewardedHidden;
  /// For a video watched to the end: before OnRewardedHidden.
  MediationEvent<const std::string&, const MediationReward&, const MediationAdInfo&> OnRewardedReceivedReward;
};

}  // namespace seeker
