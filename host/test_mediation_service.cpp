/*
 * Simulates an ad service on a clock that moves only when Advance() is called, and reads the
 * account settings it hands out. A load request fills a per-format slot with a due time; Advance()
 * finishes the due slots, which queue their events, and then delivers the queue. Shows, closes and
 * clicks change the state at once but also report through that queue, so state can run ahead of
 * the events a listener has seen. The scripted outcomes are one-shot values kept in the slots and
 * used up by the next load or show they apply to.
 */
#include "host/test_mediation_service.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <sstream>
#include <utility>

#include "core/kernel/log.h"
#include "host/regular_file.h"

namespace seeker {

// ------------------------------------------------------------- settings

namespace {
// The result is a view into s, so it lives only as long as the text behind s. Blank input gives an
// empty view.
std::string_view Trim(std::string_view s) {
  const char* space = " \t\r\n";
  std::size_t begin = s.find_first_not_of(space);
  if (begin == std::string_view::npos) return {};
  std::size_t end = s.find_last_not_of(space);
  return s.substr(begin, end - begin + 1);
}

// Matches the exact, case-sensitive name and returns a pointer into settings, or null for an
// unknown name.
std::string* SettingNamed(MediationSettings& settings, std::string_view name) {
  if (name == AdSettingsEnv::kSdkKey) return &settings.sdkKey;
  if (name == AdSettingsEnv::kBannerId) return &settings.bannerAdUnitId;
  if (name == AdSettingsEnv::kInterstitialId) return &settings.interstitialAdUnitId;
  if (name == AdSettingsEnv::kRewardedId) return &settings.rewardedAdUnitId;
  return nullptr;
}

// Changes only the fields the file names; if a name occurs twice, the later line wins. An
// unreadable file leaves settings as they were.
void ReadSettingsFile(const std::string& path, MediationSettings& settings) {
  std::string text;
  if (std::string why; !ReadRegularFile(path, kMaxSettingsFileBytes, text, why)) {
    Log::Warning("Ad settings file \"" + path + "\" cannot be read: " + why);
    return;
  }
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // This view points into line and is valid only until the next getline. Trimming also removes
    // the carriage return of files with Windows line ends.
    std::string_view text = Trim(line);
    if (text.empty() || text.front() == '#') continue;
    // Splits at the first '=', so a value may contain more of them: "NAME = a=b" yields "a=b".
    // Without any '=', name is the whole line and target is forced to null below.
    std::size_t equals = text.find('=');
    std::string_view name = Trim(text.substr(0, equals));
    std::string* target = equals == std::string_view::npos ? nullptr : SettingNamed(settings, name);
    if (!target) {
      // Never the value: a malformed line may hold a secret.
      Log::Warning("Ad settings file \"" + path + "\", line " + std::to_string(number) + ": expected one of " +
                   AdSettingsEnv::kSdkKey + ", " + AdSettingsEnv::kBannerId + ", " + AdSettingsEnv::kInterstitialId +
                   ", " + AdSettingsEnv::kRewardedId + " followed by =");
      continue;
    }
    *target = std::string(Trim(text.substr(equals + 1)));
  }
}
}  // namespace

MediationSettings LoadMediationSettings() {
  MediationSettings settings;
  // The file is read first so that the environment can override it. An empty path counts as unset.
  if (const char* file = std::getenv(AdSettingsEnv::kConfigFile); file && *file) ReadSettingsFile(file, settings);
  for (const char* name :
       {AdSettingsEnv::kSdkKey, AdSettingsEnv::kBannerId, AdSettingsEnv::kInterstitialId, AdSettingsEnv::kRewardedId}) {
    // A variable that is set but empty still replaces the file's value with an empty one. The
    // lookup cannot return null here, because the loop uses the same four names that SettingNamed
    // knows.
    if (const char* value = std::getenv(name)) *SettingNamed(settings, name) = value;
  }
  return settings;
}

// ------------------------------------------------------------- the service

namespace {
// Float frame steps summed in double land a hair short of a due time.
constexpr double kDueSlack = 1e-6;
}  // namespace

// Both vectors get the capacity because they trade places at each delivery.
TestMediationService::TestMediationService(MediationSettings settings) : settings_(std::move(settings)) {
  queue_.reserve(16);
  delivering_.reserve(16);
}

MediationAdInfo TestMediationService::Info(MediationAdFormat format, std::string_view adUnitId,
                                           std::string_view placement) const {
  return MediationAdInfo{.adUnitIdentifier = std::string(adUnitId),
                         .format = format,
                         .networkName = "Test",
                         .placement = std::string(placement)};
}

void TestMediationService::SetSdkKey(std::string_view key) { sdkKey_ = std::string(key); }

void TestMediationService::InitializeSdk() {
  // Every start reports, also a repeated one: each new level's adapter waits for it.
  started_ = true;
  // IsStarted() is true right away, while the event waits for DeliverEvents().
  Queue([this] { OnSdkInitialized.Raise(MediationConfiguration{.testMode = true}); });
}

// ---------------------------------------------------------------- loading

void TestMediationService::StartLoad(MediationAdFormat format, std::string_view adUnitId) {
  // The start of the service is checked when a load finishes, not here, so a load requested too
  // early still fills if InitializeSdk() is called before it is due.
  LoadSlot& slot = Slot(format);
  // Counted before the in-flight check, so ignored requests show up in LoadRequests() too.
  ++slot.requests;
  if (slot.state == TestAdLoadState::Loading) return;  // one load in flight per kind
  // Loading over a Ready ad gives that ad up: IsReady() is false until the new load fills.
  slot.state = TestAdLoadState::Loading;
  slot.adUnitId = std::string(adUnitId);
  // The latency is fixed at this moment; a later SetLoadLatency() does not move a load in flight.
  slot.due = now_ + slot.latency;
  slot.order = loadOrder_++;
}

// Settles the outcome in rising priority: the SetFill() setting, then a scripted outcome, then the
// started check. So CompleteNextLoad() before the start still ends in NotInitialized.
void TestMediationService::FinishLoad(MediationAdFormat format) {
  LoadSlot& slot = Slot(format);
  bool fills = slot.fills;
  MediationErrorCode code = slot.noFillCode;
  if (slot.nextOutcome == Outcome::Fill) fills = true;
  if (slot.nextOutcome == Outcome::Fail) {
    fills = false;
    code = slot.nextFailCode;
  }
  // The script is used up by this load even when the started check below overrides it.
  slot.nextOutcome = Outcome::ByFill;
  if (!started_) {
    fills = false;
    code = MediationErrorCode::NotInitialized;
  }
  slot.state = fills ? TestAdLoadState::Ready : TestAdLoadState::Empty;
  // The queued events capture copies, because the slot may belong to another load by the time they
  // are delivered.
  std::string unit = slot.adUnitId;
  MediationErrorInfo error{.code = code, .message = std::string(MediationErrorCodeName(code))};
  MediationAdInfo info = Info(format, unit);
  switch (format) {
    case MediationAdFormat::Banner:
      // Takes effect before the event is delivered. A refresh that does not fill also clears it,
      // so the banner then holds no ad.
      banner_.loaded = fills;
      if (fills) {
        Queue([this, unit, info] { OnBannerLoaded.Raise(unit, info); });
      } else {
        Queue([this, unit, error] { OnBannerLoadFailed.Raise(unit, error); });
      }
      break;
    case MediationAdFormat::Interstitial:
      if (fills) {
        Queue([this, unit, info] { OnInterstitialLoaded.Raise(unit, info); });
      } else {
        Queue([this, unit, error] { OnInterstitialLoadFailed.Raise(unit, error); });
      }
      break;
    case MediationAdFormat::Rewarded:
      if (fills) {
        Queue([this, unit, info] { OnRewardedLoaded.Raise(unit, info); });
      } else {
        Queue([this, unit, error] { OnRewardedLoadFailed.Raise(unit, error); });
      }
      break;
  }
}

void TestMediationService::LoadInterstitial(std::string_view adUnitId) {
  StartLoad(MediationAdFormat::Interstitial, adUnitId);
}

void TestMediationService::LoadRewardedAd(std::string_view adUnitId) {
  StartLoad(MediationAdFormat::Rewarded, adUnitId);
}

// An ad counts as ready only for the unit it was loaded for; asking with another identifier gives
// false.
bool TestMediationService::IsReady(MediationAdFormat format, std::string_view adUnitId) const {
  const LoadSlot& slot = Slot(format);
  return slot.state == TestAdLoadState::Ready && slot.adUnitId == adUnitId;
}

bool TestMediationService::IsInterstitialReady(std::string_view adUnitId) {
  return IsReady(MediationAdFormat::Interstitial, adUnitId);
}

bool TestMediationService::IsRewardedAdReady(std::string_view adUnitId) {
  return IsReady(MediationAdFormat::Rewarded, adUnitId);
}

// ---------------------------------------------------------------- showing

void TestMediationService::Show(MediationAdFormat format, std::string_view adUnitId, std::string_view placement) {
  // Either puts the ad on screen or queues a display failure; the caller gets no direct result.
  // The order of the checks decides which ads and scripts survive a failed show.
  LoadSlot& slot = Slot(format);
  std::string unit(adUnitId);
  MediationAdInfo info = Info(format, unit, placement);
  auto displayFailed = [&](MediationErrorCode code) {
    MediationErrorInfo error{.code = code, .message = std::string(MediationErrorCodeName(code))};
    if (format == MediationAdFormat::Interstitial) {
      Queue([this, unit, error, info] { OnInterstitialDisplayFailed.Raise(unit, error, info); });
    } else {
      Queue([this, unit, error, info] { OnRewardedDisplayFailed.Raise(unit, error, info); });
    }
  };
  // Tested first, so a show over another ad leaves a loaded ad Ready for later.
  if (shown_) return displayFailed(MediationErrorCode::AdAlreadyShowing);
  if (!IsReady(format, adUnitId)) return displayFailed(MediationErrorCode::AdNotReady);
  slot.state = TestAdLoadState::Empty;  // a shown ad is used up, whether it displays or not
  // Reached only with a ready ad and a free screen, so a scripted failure outlasts shows refused
  // above.
  if (slot.nextDisplayFailure) {
    MediationErrorCode code = *slot.nextDisplayFailure;
    slot.nextDisplayFailure.reset();
    return displayFailed(code);
  }
  // Set before the displayed event is delivered. An ad may therefore be closed in between; the
  // queue still reports displayed before hidden.
  shown_ = TestShownAd{.format = format, .adUnitId = unit, .since = now_};
  // Kept because the reward, click and hidden events must carry the same placement as the show.
  shownPlacement_ = std::string(placement);
  if (format == MediationAdFormat::Interstitial) {
    Queue([this, unit, info] { OnInterstitialDisplayed.Raise(unit, info); });
  } else {
    Queue([this, unit, info] { OnRewardedDisplayed.Raise(unit, info); });
  }
}

void TestMediationService::ShowInterstitial(std::string_view adUnitId, std::string_view placement,
                                            std::string_view) {
  Show(MediationAdFormat::Interstitial, adUnitId, placement);
}

void TestMediationService::ShowRewardedAd(std::string_view adUnitId, std::string_view placement, std::string_view) {
  Show(MediationAdFormat::Rewarded, adUnitId, placement);
}

// ----------------------------------------------------------------- banner

void TestMediationService::CreateBanner(std::string_view adUnitId, MediationBannerPosition position) {
  // Replaces the whole state, so a new banner starts hidden, without an ad and with the default
  // background.
  banner_ = TestBannerState{.created = true, .adUnitId = std::string(adUnitId), .position = position};
  // Drops a load still in flight for the previous banner; otherwise StartLoad() would ignore this
  // request and the new unit would never load.
  Slot(MediationAdFormat::Banner).state = TestAdLoadState::Empty;
  StartLoad(MediationAdFormat::Banner, adUnitId);
}

void TestMediationService::SetBannerBackgroundColor(std::string_view adUnitId, MediationColor color) {
  if (banner_.created && banner_.adUnitId == adUnitId) banner_.background = color;
}

void TestMediationService::ShowBanner(std::string_view adUnitId) {
  // Counts each request, including those for a unit that is not the current banner and so change
  // nothing.
  ++bannerShowRequests_;
  // Independent of loaded: a banner can be visible while its ad is still loading.
  if (banner_.created && banner_.adUnitId == adUnitId) banner_.visible = true;
}

void TestMediationService::HideBanner(std::string_view adUnitId) {
  ++bannerHideRequests_;
  if (banner_.created && banner_.adUnitId == adUnitId) banner_.visible = false;
}

// The current ad stays loaded while its successor is in flight. Returns true even when a load is
// already running and the request is only counted.
bool TestMediationService::RefreshBanner() {
  if (!banner_.created) return false;
  StartLoad(MediationAdFormat::Banner, banner_.adUnitId);
  return true;
}

// ------------------------------------------------------- time and delivery

void TestMediationService::Advance(float seconds) {
  now_ += seconds;
  // At most one load per kind is in flight: finish the due ones in the order they are due.
  MediationAdFormat due[3];
  int count = 0;
  for (MediationAdFormat f : {MediationAdFormat::Banner, MediationAdFormat::Interstitial, MediationAdFormat::Rewarded}) {
    const LoadSlot& slot = Slot(f);
    if (slot.state == TestAdLoadState::Loading && slot.due <= now_ + kDueSlack) due[count++] = f;
  }
  // Orders by due time, then by request. In one long frame, a banner requested at 0 with latency 2
  // is due at 2, and an interstitial requested at 1 with latency 0.5 is due at 1.5, so the
  // interstitial finishes first.
  auto before = [this](MediationAdFormat a, MediationAdFormat b) {
    const LoadSlot& x = Slot(a);
    const LoadSlot& y = Slot(b);
    return x.due != y.due ? x.due < y.due : x.order < y.order;
  };
  // Insertion sort, on at most three entries.
  for (int i = 1; i < count; ++i)
    for (int j = i; j > 0 && before(due[j], due[j - 1]); --j) std::swap(due[j], due[j - 1]);
  // FinishLoad() only queues events, so no handler can start a load while this list is being
  // worked through. Even a zero-latency load requested by a handler waits for the next Advance().
  for (int i = 0; i < count; ++i) FinishLoad(due[i]);
  DeliverEvents();
}

void TestMediationService::DeliverEvents() {
  if (inDelivery_) return;  // a handler's own requests wait for the next frame boundary
  inDelivery_ = true;
  // Handlers may queue more events while the loop runs. The swap sends those to the other vector,
  // so the one being iterated does not grow or reallocate.
  delivering_.swap(queue_);
  for (const auto& delivery : delivering_) {
    // The service's dispatcher: a failing handler is reported and the next event still comes.
    try {
      delivery();
    } catch (const std::exception& e) {
      Log::Error(std::string("Ad service event handler failed: ") + e.what());
    } catch (...) {
      Log::Error("Ad service event handler failed");
    }
  }
  // Keeps the capacity, which queue_ gets back at the next swap.
  delivering_.clear();
  inDelivery_ = false;
}

// Clears one-shot scripts along with the session, but not latency, fills or noFillCode. The due
// times need no reset, as they are read only in the Loading state, and loadOrder_ may run on
// because only its relative order counts.
void TestMediationService::ResetSession() {
  sdkKey_.clear();
  started_ = false;
  now_ = 0;
  for (LoadSlot& slot : slots_) {
    slot.state = TestAdLoadState::Empty;
    slot.adUnitId.clear();
    slot.requests = 0;
    slot.nextOutcome = Outcome::ByFill;
    slot.nextDisplayFailure.reset();
  }
  banner_ = TestBannerState{};
  shown_.reset();
  shownPlacement_.clear();
  bannerShowRequests_ = 0;
  bannerHideRequests_ = 0;
  queue_.clear();
}

// ---------------------------------------------------------- configuration

void TestMediationService::SetLoadLatency(MediationAdFormat format, float seconds) {
  // A negative latency becomes zero, which makes the load due at the next Advance().
  Slot(format).latency = std::max(seconds, 0.0f);
}

// Read when a load finishes, so it also decides a load already in flight.
void TestMediationService::SetFill(MediationAdFormat format, bool fills, MediationErrorCode noFillCode) {
  Slot(format).fills = fills;
  Slot(format).noFillCode = noFillCode;
}

// -------------------------------------------------------------- scripting

void TestMediationService::CompleteNextLoad(MediationAdFormat format) { Slot(format).nextOutcome = Outcome::Fill; }

// Shares one field with CompleteNextLoad(): the later of the two calls wins.
void TestMediationService::FailNextLoad(MediationAdFormat format, MediationErrorCode code) {
  Slot(format).nextOutcome = Outcome::Fail;
  Slot(format).nextFailCode = code;
}

void TestMediationService::FailNextDisplay(MediationAdFormat format, MediationErrorCode code) {
  Slot(format).nextDisplayFailure = code;
}

// Details are copied before shown_ is reset, since the reset destroys them. The screen is free at
// once, so another ad can be shown before these events are delivered.
bool TestMediationService::WatchRewardedToEnd() {
  if (!shown_ || shown_->format != MediationAdFormat::Rewarded) return false;
  std::string unit = shown_->adUnitId;
  MediationAdInfo info = Info(MediationAdFormat::Rewarded, unit, shownPlacement_);
  shown_.reset();
  // Queued ahead of hidden, so a listener knows about the reward by the time the ad closes.
  Queue([this, unit, info] { OnRewardedReceivedReward.Raise(unit, MediationReward{.label = "Test", .amount = 1}, info); });
  Queue([this, unit, info] { OnRewardedHidden.Raise(unit, info); });
  return true;
}

// The listener can tell this from a full view only by the absence of a reward event before hidden.
bool TestMediationService::CloseRewardedEarly() {
  if (!shown_ || shown_->format != MediationAdFormat::Rewarded) return false;
  std::string unit = shown_->adUnitId;
  MediationAdInfo info = Info(MediationAdFormat::Rewarded, unit, shownPlacement_);
  shown_.reset();
  Queue([this, unit, info] { OnRewardedHidden.Raise(unit, info); });
  return true;
}

// Leaves shown_ in place: the ad stays on screen and can be clicked again or closed afterwards.
bool TestMediationService::ClickRewarded() {
  if (!shown_ || shown_->format != MediationAdFormat::Rewarded) return false;
  std::string unit = shown_->adUnitId;
  MediationAdInfo info = Info(MediationAdFormat::Rewarded, unit, shownPlacement_);
  Queue([this, unit, info] { OnRewardedClicked.Raise(unit, info); });
  return true;
}

bool TestMediationService::HideShownInterstitial() {
  if (!shown_ || shown_->format != MediationAdFormat::Interstitial) return false;
  std::string unit = shown_->adUnitId;
  MediationAdInfo info = Info(MediationAdFormat::Interstitial, unit, shownPlacement_);
  shown_.reset();
  Queue([this, unit, info] { OnInterstitialHidden.Raise(unit, info); });
  return true;
}

}  // namespace seeker
