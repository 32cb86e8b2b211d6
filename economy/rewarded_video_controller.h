#pragma once
// The scene's economy controller. Its wallet holds the soft currency, stored
// under "shopcurrency" and written whole after every change. It runs the reward
// dialog (a free reward, or a rewarded video), the lock dialogs and the numbering
// and pricing of lock items, and formats the countdowns of time-based rewards.

#include <cstdint>
#include <string>
#include <vector>

#include "core/components/audio_source.h"
#include "core/components/ui.h"
#include "core/kernel/callback.h"
#include "core/kernel/scene.h"
#include "core/kernel/slot.h"

namespace seeker {

class LockItem;
class ListOfList;
class TimeBasedItem;

enum class TypeOfReward { Free = 0, Video = 1 };
template <>
struct EnumNames<TypeOfReward> {
  static constexpr std::string_view typeName = "TypeOfReward";
  static constexpr EnumName names[] = {{"Free", 0}, {"Video", 1}};
};

enum class TypeOfLock { Simple = 0, Shop = 1 };
template <>
struct EnumNames<TypeOfLock> {
  static constexpr std::string_view typeName = "TypeOfLock";
  static constexpr EnumName names[] = {{"Simple", 0}, {"Shop", 1}};
};

class RewardedVideoController : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  static inline InstanceSlot<RewardedVideoController> Instance;
  static constexpr const char* kCurrencyKey = "shopcurrency";

  // Clear All Player Prefs
  /// Configuration flag with no behaviour.
  bool clearPrefsOnStart = false;
  /// Test switch: a stored balance of 0 loads as 100000.
  bool debug = false;
  // LockItem Settings
  /// Skip numbering and pricing the lock items.
  bool noLockItems = false;
  /// The lock item that the lock dialogs act on.
  Handle<LockItem> currentLockItem;
  /// The lists of lock items; numbered in blocks of ten, list by list.
  std::vector<Handle<ListOfList>> lockItems;
  // Shop Settings
  bool autogenerateShopPrices = false;
  /// Grants the configured `currency` once, on the first run against an empty store.
  bool useCustomCurrency = false;
  /// As configured: the starting amount. After creation: the balance.
  std::int32_t currency = 0;
  bool dontUseMultipliers = false;
  std::vector<float> itemsRewardMultiplier = {1.0f, 1.25f, 1.25f, 2.0f, 3.0f, 4.0f, 5.0f};
  /// Shows the current lock item's multiplier; its parent object is switched on and off.
  Handle<TextLabel> multiplierLabel;
  Handle<TextLabel> currencyLabel;
  Handle<TextLabel> currentLockItemPriceLabel;
  Handle<TextLabel> buyPriceLabel;
  // Simple Lock UI
  Handle<SceneObject> simpleLockUI;
  Handle<SceneObject> simpleLockDialogUI;
  // Shop Lock UI
  Handle<SceneObject> shopLockUI;
  Handle<SceneObject> shopLockDialogUI;
  // Reward Settings
  Handle<SceneObject> rewardDialogUI;
  Handle<TextLabel> rewardAmountLabel;
  /// Currency paid for a rewarded video; grows with the unlocked shop lock items.
  std::int32_t videoRewardAmount = 2000;
  /// Currency paid for a free reward; a quarter of videoRewardAmount from start-up on.
  std::int32_t freeRewardAmount = 500;
  // Audio Settings
  Handle<AudioClip> successSound;
  Handle<AudioClip> denySound;

  /// Raised once, before the controller's first frame.
  static inline StaticEvent OnRewardedVideoControllerLoad;

  /// Adds `value` (negative to spend) scaled by the multiplier of `itemIndex` (-1: none).
  /// Returns `value` when itemIndex is -1, otherwise the amount actually added.
  /// The balance saturates at the limits of 32 bits.
  int AddCurrency(int value, int itemIndex);
  bool CanBuy(int price) const { return currency >= price; }
  void SaveCurrency();
  void UpdateCurrencyUI();

  void ShowRewardDialog(TypeOfReward rewardType);
  void CloseRewardDialog();
  void RewardDialogYes();
  void FreeReward();
  void VideoReward();
  void ShowVideoBanner();
  /// Makes the item current and subscribes its OnVideoShown to the video reward.
  void SetTimeBasedItem(TimeBasedItem* item);
  void PlaySound(Handle<AudioClip> clip);
  /// "{0:0}h:{1:00}m" above an hour left, "{0:0}m:{1:00}s" otherwise. The text
  /// lives in a buffer that the next call reuses.
  static const std::string& SecondsToTime(float seconds);
  int GetItemRewardMultiplierByIndex(int itemIndex);

  void SetLockItem(LockItem* item);
  void ClearLockItem();
  void UpdateLockUI(TypeOfLock typeLock, bool flag);
  void CloseLockUI(TypeOfLock typeLock);
  void ShowSimpleLockDialog();
  void CloseSimpleLockDialog();
  void SimpleLockDialogYes();
  void ShowShopLockDialog();
  void CloseShopLockDialog();
  void ShopLockDialogYes();

  /// The lock items of type Shop found in the lists, in list order.
  const std::vector<Handle<LockItem>>& ShopItems() const { return shopItems; }
  TimeBasedItem* CurrentTimeBasedItem() const;

  void OnCreate() override;
  void OnBeforeFirstFrame() override;
  void OnDisable() override;

  // Scratch values of the last SecondsToTime.
  static inline int secs = 0;
  static inline int mins = 0;
  static inline int hours = 0;
  static inline float microsecs = 0;
  static inline std::string result;

 private:
  void LoadCurrency();
  void CheckForVideoAds();
  void InitAudioSource();
  void CheckForVideoRewardIncrease();
  void UpdateRewardLabel(int value);
  void ClearTimeBasedItem();
  void PlaySuccess();
  void PlayDeny();
  void InitListItems();
  void InitLockItems();
  std::vector<Callback> OwnHandlers(bool lockList);

  std::vector<Handle<LockItem>> shopItems;
  Handle<AudioSource> aSource;
  std::int32_t startVideoRewardAmount = 0;
  TypeOfReward currentRewardType = TypeOfReward::Free;
  Handle<TimeBasedItem> currentTimeBasedItem;
  std::int32_t startCurrency = 0;
};

/// Adds with saturation at the limits of a 32-bit signed balance.
std::int32_t SaturatingAdd(std::int32_t balance, std::int64_t amount);
/// Stores the balance under "shopcurrency" and brings every wallet holder of the
/// scene to it, so that no holder later writes back a stale balance.
void StoreBalance(Host& host, std::int32_t balance);
/// Brings every wallet holder back to `balance` without writing: a group of writes that
/// held a new balance was not stored, and the store still holds this one.
void RestoreBalance(std::int32_t balance);
/// Shows a balance as plain decimal digits, on the label if it is set.
void ShowBalance(const Handle<TextLabel>& label, std::int32_t balance);
/// Plays a clip once on a source, when both are there.
void PlayOnce(const Handle<AudioSource>& source, const Handle<AudioClip>& clip);

}  // namespace seeker
