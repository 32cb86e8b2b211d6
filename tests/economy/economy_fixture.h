/*
 * Builds a small economy scene for tests and drives it frame by frame. A test typically fills the
 * store, opens a batch with Begin(), adds the controller, lists, locks and timed items, and calls
 * End(), which creates them together and then starts the ad provider. Frames() moves scene and
 * clock on, while Stored() and Played() read back what reached the store and the audio output.
 * Controller() has to come before List(), since a list joins the controller only if there is one.
 */
#pragma once
// The economy's components in a scene with the ads facade and a provider that
// ends videos when told to, a settable wall clock and a store in memory.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ads/ads_fixture.h"
#include "core/components/audio_source.h"
#include "economy/lock_item.h"
#include "economy/rewarded_video_controller.h"
#include "economy/shop_controller.h"
#include "economy/shop_item.h"
#include "economy/time_based_item.h"
#include "host/wall_clock.h"

namespace seeker::testing {

/// Records every clip it is asked to play.
class RecordingOutput : public IAudioOutput {
 public:
  explicit RecordingOutput(std::vector<const AudioClip*>& log) : log_(log) {}
  VoiceId Play(const AudioClip& clip, const VoiceSettings&) override {
    log_.push_back(&clip);
    // Ids start at 1, so 0 is never handed out as a voice.
    return ++next_;
  }
  void Stop(VoiceId) override {}
  bool IsPlaying(VoiceId) const override { return false; }
  void Update(VoiceId, const VoiceSettings&) override {}
  void Advance(float) override {}

 private:
  std::vector<const AudioClip*>& log_;
  VoiceId next_ = 0;
};

class EconomyFixture : public AdsFixture {
 protected:
  void SetUp() override {
    AdsFixture::SetUp();
    host.Provide<IAudioOutput>(&output);
    host.Provide<IWallClock>(&clock);
    // The zone is fixed so that local time does not depend on the machine that runs the tests.
    clock.SetZone("UTC");
  }

  /// Opens a batch: objects and components made until End() are created together, as a level's are.
  void Begin() {
    scene->BeginBatch();
    if (!facade) {
      // Only the first batch of a test makes these two; later batches reuse them.
      facade = &scene->CreateObject("Ads").AddComponent<AdsManager>();
      facade->useRewardBasedVideo = true;
      ads = &scene->CreateObject("Provider").AddComponent<FakeAds>();
    }
  }
  void End() {
    scene->EndBatch();
    if (!adsStarted) {
      // The provider starts after the batch is closed, when the components made in it exist. The
      // flag keeps a second End() from starting it again.
      ads->InitAds();
      adsStarted = true;
    }
  }

  SceneObject& Object(const std::string& name, SceneObject* parent = nullptr, bool active = true) {
    SceneObject& o = scene->CreateObject(name, parent);
    o.SetActive(active);
    return o;
  }
  TextLabel& Label(const std::string& name, SceneObject* parent = nullptr) {
    return Object(name, parent).AddComponent<TextLabel>();
  }

  /// The controller with its dialogs, overlays and labels.
  RewardedVideoController& Controller() {
    SceneObject& o = Object("Economy");
    rvc = &o.AddComponent<RewardedVideoController>();
    rvc->currencyLabel = &Label("Currency");
    rvc->rewardDialogUI = &Object("RewardDialog", nullptr, false);
    rvc->rewardAmountLabel = &Label("RewardAmount", rvc->rewardDialogUI.Get());
    // Overlays and dialogs start hidden, so one found active was opened by the economy code.
    rvc->simpleLockUI = &Object("SimpleLock", nullptr, false);
    rvc->simpleLockDialogUI = &Object("SimpleLockDialog", nullptr, false);
    rvc->shopLockUI = &Object("ShopLock", nullptr, false);
    rvc->shopLockDialogUI = &Object("ShopLockDialog", nullptr, false);
    rvc->currentLockItemPriceLabel = &Label("LockPrice");
    rvc->buyPriceLabel = &Label("LockBuyPrice");
    rvc->multiplierLabel = &Label("Label", &Object("Multiplier", nullptr, false));
    rvc->successSound = &success;
    rvc->denySound = &deny;
    return *rvc;
  }

  /// A lock item and its list entry, appended to `list`.
  LockItem& Lock(ListOfList& list, TypeOfLock type, bool global, const std::string& name) {
    SceneObject& o = Object(name);
    LockItem& item = o.AddComponent<LockItem>();
    item.typeLock = type;
    item.useGlobalLock = global;
    item.lockOnStart = true;
    if (!global) item.localLockUI = &Object("Lock", &o);
    ListItem& entry = o.AddComponent<ListItem>();
    entry.lockItem = &item;
    // The order of the Lock() calls fixes the store keys: three entries in a first list get the
    // indices 2, 3 and 4.
    list.listItems.emplace_back(&entry);
    return item;
  }
  ListOfList& List(const std::string& name) {
    ListOfList& l = Object(name).AddComponent<ListOfList>();
    if (rvc) rvc->lockItems.emplace_back(&l);
    return l;
  }

  TimeBasedItem& Timed(int index, TypeOfReward type, const std::string& name) {
    SceneObject& o = Object(name);
    TimeBasedItem& t = o.AddComponent<TimeBasedItem>();
    t.itemIndex = index;
    t.rewardType = type;
    t.timeIndicator = &Object("Fill", &o).AddComponent<FillSprite>();
    t.availableEffect = &Object("Effect", &o, false);
    t.timerLabel = &Label("Timer", &o);
    return t;
  }

  void Frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) {
      // The step runs before the clock moves, so the first frame still sees the starting time.
      Step(dt);
      clock.Advance(static_cast<std::int64_t>(dt * kTicksPerSecond));
    }
  }
  // -99 marks a missing key and keeps it apart from a stored 0, which a locked item writes.
  int Stored(const std::string& key) { return prefs->GetInt(key, -99); }
  /// Clips played as one-shots on the controller's own source since the start.
  int Played(const AudioClip& clip) {
    int n = 0;
    for (const AudioClip* c : playedLog)
      if (c == &clip) ++n;
    return n;
  }

  SettableWallClock clock;
  AudioClip success{"success", 0.5f};
  AudioClip deny{"deny", 0.5f};
  std::vector<const AudioClip*> playedLog;
  // Must stay below playedLog: it keeps a reference to it, and members are built in the order of
  // their declaration.
  RecordingOutput output{playedLog};
  AdsManager* facade = nullptr;
  FakeAds* ads = nullptr;
  bool adsStarted = false;
  RewardedVideoController* rvc = nullptr;
};

}  // namespace seeker::testing
