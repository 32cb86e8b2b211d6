/*
 * Runs the wallet, the reward dialogs and the lock dialogs from one shared instance. Opening a
 * dialog records what is at stake, a reward type, a time-based item or a lock item, and the Yes
 * handler either settles it at once or starts a video. A video's effect arrives later through the
 * ads manager's event, where the subscribed item pays out or unlocks, so the set and clear methods
 * keep each current item and its subscription together. Balance changes go through AddCurrency,
 * which stores the result and copies it to the shop's own balance.
 */
#include "economy/rewarded_video_controller.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "ads/ads_manager.h"
#include "core/kernel/format.h"
#include "core/kernel/log.h"
#include "core/services/device_state.h"
#include "core/services/preferences.h"
#include "economy/lock_item.h"
#include "economy/shop_controller.h"
#include "economy/time_based_item.h"

namespace seeker {

// Adds in 64 bits and clamps to 32: 2147483600 plus 100 gives 2147483647. The 64-bit sum itself is
// not checked, so the amount must leave room for a 32-bit balance.
std::int32_t SaturatingAdd(std::int32_t balance, std::int64_t amount) {
  std::int64_t sum = std::int64_t{balance} + amount;
  if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(sum);
}

const ComponentType& RewardedVideoController::StaticType() {
  using R = RewardedVideoController;
  static const ComponentType type =
      ComponentType::Builder<R>("RewardedVideoController")
          .Field("clearPrefsOnStart", &R::clearPrefsOnStart)
          .Field("debug", &R::debug)
          .Field("noLockItems", &R::noLockItems)
          .Field("currentLockItem", &R::currentLockItem)
          .Field("lockItems", &R::lockItems)
          .Field("autogenerateShopPrices", &R::autogenerateShopPrices)
          .Field("useCustomCurrency", &R::useCustomCurrency)
          .Field("currency", &R::currency)
          .Field("dontUseMultipliers", &R::dontUseMultipliers)
          .Field("itemsRewardMultiplier", &R::itemsRewardMultiplier)
          .Field("multiplierLabel", &R::multiplierLabel)
          .Field("currencyLabel", &R::currencyLabel)
          .Field("currentLockItemPriceLabel", &R::currentLockItemPriceLabel)
          .Field("buyPriceLabel", &R::buyPriceLabel)
          .Field("simpleLockUI", &R::simpleLockUI)
          .Field("simpleLockDialogUI", &R::simpleLockDialogUI)
          .Field("shopLockUI", &R::shopLockUI)
          .Field("shopLockDialogUI", &R::shopLockDialogUI)
          .Field("rewardDialogUI", &R::rewardDialogUI)
          .Field("rewardAmountLabel", &R::rewardAmountLabel)
          .Field("videoRewardAmount", &R::videoRewardAmount)
          .Field("freeRewardAmount", &R::freeRewardAmount)
          .Field("successSound", &R::successSound)
          .Field("denySound", &R::denySound)
          .Private("shopItems", &R::shopItems)
          .Private("aSource", &R::aSource)
          .Private("startVideoRewardAmount", &R::startVideoRewardAmount)
          .Private("currentRewardType", &R::currentRewardType)
          .Private("currentTimeBasedItem", &R::currentTimeBasedItem)
          .Private("startCurrency", &R::startCurrency)
          .Operation("AddCurrency", &R::AddCurrency)
          .Operation("CanBuy", &R::CanBuy)
          .Operation("SaveCurrency", &R::SaveCurrency)
          .Operation("UpdateCurrencyUI", &R::UpdateCurrencyUI)
          .Operation("ShowRewardDialog", &R::ShowRewardDialog)
          .Operation("CloseRewardDialog", &R::CloseRewardDialog)
          .Operation("RewardDialogYes", &R::RewardDialogYes)
          .Operation("FreeReward", &R::FreeReward)
          .Operation("VideoReward", &R::VideoReward)
          .Operation("ShowVideoBanner", &R::ShowVideoBanner)
          .Operation("PlaySound", &R::PlaySound)
          .Operation("GetItemRewardMultiplierByIndex", &R::GetItemRewardMultiplierByIndex)
          .Operation("ClearLockItem", &R::ClearLockItem)
          .Operation("UpdateLockUI", &R::UpdateLockUI)
          .Operation("CloseLockUI", &R::CloseLockUI)
          .Operation("ShowSimpleLockDialog", &R::ShowSimpleLockDialog)
          .Operation("CloseSimpleLockDialog", &R::CloseSimpleLockDialog)
          .Operation("SimpleLockDialogYes", &R::SimpleLockDialogYes)
          .Operation("ShowShopLockDialog", &R::ShowShopLockDialog)
          .Operation("CloseShopLockDialog", &R::CloseShopLockDialog)
          .Operation("ShopLockDialogYes", &R::ShopLockDialogYes)
          .Raises("OnRewardedVideoControllerLoad", R::OnRewardedVideoControllerLoad)
          .Build();
  return type;
}

// Subscribing and unsubscribing both build their callbacks here, so the two lists cannot drift
// apart. They differ in the sound alone: deny for the lock event, success for the other.
std::vector<Callback> RewardedVideoController::OwnHandlers(bool lockList) {
  using R = RewardedVideoController;
  return {lockList ? Callback::Bind<&R::PlayDeny>(this) : Callback::Bind<&R::PlaySuccess>(this),
          Callback::Bind<&R::CloseRewardDialog>(this), Callback::Bind<&R::CloseSimpleLockDialog>(this),
          Callback::Bind<&R::CloseShopLockDialog>(this)};
}

void RewardedVideoController::OnCreate() {
  // Set before the lock items are initialised, since LockItem::InitLockItem takes its controller
  // from Instance.
  Instance.Set(this);
  for (Callback& c : OwnHandlers(false)) AdsManager::OnRewardedVideoShown.Subscribe(std::move(c));
  for (Callback& c : OwnHandlers(true)) AdsManager::OnRewardedVideoShown_Lock.Subscribe(std::move(c));
  // Kept before unlocked shop items raise videoRewardAmount; prices and later increases are worked
  // out from this starting value.
  startVideoRewardAmount = videoRewardAmount;
  // Integer division: 250 gives 62. It is taken from the starting amount, so the increase that
  // InitLockItems applies below does not enlarge the free reward.
  freeRewardAmount = videoRewardAmount / 4;
  UpdateRewardLabel(-1);
  CheckForVideoAds();
  InitAudioSource();
  InitListItems();
  InitLockItems();
  LoadCurrency();
  if (dontUseMultipliers)
    if (TextLabel* label = multiplierLabel.Get())
      if (SceneObject* parent = label->Owner().Parent()) parent->SetActive(false);
}

void RewardedVideoController::OnBeforeFirstFrame() {
  if (!OnRewardedVideoControllerLoad.Empty()) OnRewardedVideoControllerLoad.Raise();
}

void RewardedVideoController::OnDisable() {
  for (const Callback& c : OwnHandlers(false)) AdsManager::OnRewardedVideoShown.Unsubscribe(c);
  for (const Callback& c : OwnHandlers(true)) AdsManager::OnRewardedVideoShown_Lock.Unsubscribe(c);
}

// Only a manager that has rewarded video switched off deactivates the controller; with no manager
// at all it stays active.
void RewardedVideoController::CheckForVideoAds() {
  if (AdsManager* ads = AdsManager::Instance.Get(); ads && !ads->useRewardBasedVideo) Owner().SetActive(false);
}

void RewardedVideoController::InitAudioSource() {
  auto& source = Owner().AddComponent<AudioSource>();
  source.SetSpatialBlend(0);
  aSource = &source;
}

// A missing source or clip means silence, so callers need not check whether a sound is set.
void PlayOnce(const Handle<AudioSource>& source, const Handle<AudioClip>& clip) {
  if (AudioSource* s = source.Get())
    if (AudioClip* c = clip.Get()) s->PlayOneShot(*c);
}

void RewardedVideoController::PlaySound(Handle<AudioClip> clip) { PlayOnce(aSource, clip); }
void RewardedVideoController::PlaySuccess() { PlayOnce(aSource, successSound); }
void RewardedVideoController::PlayDeny() { PlayOnce(aSource, denySound); }

// The value -1 stands for the current video reward: with videoRewardAmount at 250 the label reads
// "+250".
void RewardedVideoController::UpdateRewardLabel(int value) {
  TextLabel* label = rewardAmountLabel.Get();
  if (!label) return;
  std::string text = "+";
  AppendInt(text, value == -1 ? videoRewardAmount : value);
  label->SetText(text);
}

// Each open shop item adds a quarter of the starting reward, rounded down to a multiple of 100, or
// of 10 for starts below 100. A start of 500 gives a step of 100, so three open items make 800; a
// start of 90 gives 20. Starts from 100 to 399 give a step of 0.
void RewardedVideoController::CheckForVideoRewardIncrease() {
  const int unit = startVideoRewardAmount > 99 ? 100 : 10;
  const int step = startVideoRewardAmount / 4 / unit * unit;
  std::int64_t unlocked = 0;
  for (const Handle<LockItem>& item : shopItems)
    if (LockItem* i = item.Get(); i && i->available) ++unlocked;
  // Computed from the starting amount, not the current one, so repeated calls do not pile up.
  videoRewardAmount = SaturatingAdd(startVideoRewardAmount, std::int64_t{step} * unlocked);
  UpdateRewardLabel(-1);
}

void RewardedVideoController::ShowRewardDialog(TypeOfReward rewardType) {
  // RewardDialogYes reads this to choose between paying at once and starting a video.
  currentRewardType = rewardType;
  if (rewardType == TypeOfReward::Video) UpdateRewardLabel(videoRewardAmount);
  else if (rewardType == TypeOfReward::Free) UpdateRewardLabel(freeRewardAmount);
  SetActive(rewardDialogUI, true);
}

void RewardedVideoController::RewardDialogYes() {
  Handle<LockItem> kept = currentLockItem;
  // Takes the lock item off the video event first, so a video watched for a reward does not also
  // unlock that item.
  ClearLockItem();
  if (currentRewardType == TypeOfReward::Free) {
    // Without a current time-based item there is nothing to pay: the dialog just closes.
    // A reward the store could not keep is not paid: Collect has played the deny sound.
    const bool paid = !currentTimeBasedItem || currentTimeBasedItem->Collect();
    // Must follow Collect, because closing the dialog also resets currentTimeBasedItem.
    CloseRewardDialog();
    if (paid) PlaySuccess();
    currentLockItem = kept;
  } else if (currentRewardType == TypeOfReward::Video) {
    ShowVideoBanner();
  }
}

// Ends the time-based item's turn as well as hiding the dialog, so a video watched afterwards for
// something else does not pay it.
void RewardedVideoController::CloseRewardDialog() {
  ClearTimeBasedItem();
  SetActive(rewardDialogUI, false);
}

void RewardedVideoController::FreeReward() { AddCurrency(freeRewardAmount, -1); }
void RewardedVideoController::VideoReward() { AddCurrency(videoRewardAmount, -1); }

void RewardedVideoController::SetTimeBasedItem(TimeBasedItem* item) {
  // The item before, or this one tapped again, leaves the list first: an item is
  // subscribed at most once, so one video pays only the item whose dialog is open.
  ClearTimeBasedItem();
  currentTimeBasedItem = item;
  if (item) AdsManager::OnRewardedVideoShown.Subscribe(Callback::Bind<&TimeBasedItem::OnVideoShown>(item));
}

// Unsubscribes before the reset, since the callback to remove is built from the object the handle
// still points to.
void RewardedVideoController::ClearTimeBasedItem() {
  if (TimeBasedItem* item = currentTimeBasedItem.Get())
    AdsManager::OnRewardedVideoShown.Unsubscribe(Callback::Bind<&TimeBasedItem::OnVideoShown>(item));
  currentTimeBasedItem.Reset();
}

TimeBasedItem* RewardedVideoController::CurrentTimeBasedItem() const { return currentTimeBasedItem.Get(); }

// Pays nothing itself: the reward comes through the video event. Without an ads manager the
// request ends as a log line.
void RewardedVideoController::ShowVideoBanner() {
  if (AdsManager::Instance) AdsManager::ShowRewarded();
  else Log::Info("Video Show");
}

// Above 3600 seconds the text has hours and minutes, otherwise minutes and seconds: 3725 gives
// "1h:02m", 125 gives "2m:05s", and exactly 3600 gives "60m:00s". The returned reference is to a
// member that the next call overwrites, so copy the text to keep it.
const std::string& RewardedVideoController::SecondsToTime(float seconds) {
  float whole = std::trunc(seconds);
  // Only NaN differs from itself; it is shown as zero.
  if (!(whole == whole)) whole = 0;
  // Beyond the range of 32 bits the parts would be meaningless; such times are cut there.
  whole = std::fmax(std::fmin(whole, 2147483520.0f), -2147483520.0f);
  // The limit above is the largest float below 2^31, which keeps this conversion defined.
  const int s = static_cast<int>(whole);
  // Holds the fraction of a second that is left over: 12.25 leaves 0.25.
  microsecs = seconds - whole;
  result.clear();
  if (seconds > 3600) {
    hours = s / 3600;
    mins = s / 60 - 60 * hours;
    AppendInt(result, hours);
    result += "h:";
    AppendTwoDigits(result, mins);
    result += 'm';
  } else {
    mins = s / 60;
    secs = s % 60;
    AppendInt(result, mins);
    result += "m:";
    AppendTwoDigits(result, secs);
    result += 's';
  }
  return result;
}

// Gives the whole part only, so a table entry of 2.5 returns 2 while AddCurrency multiplies by the
// full 2.5.
int RewardedVideoController::GetItemRewardMultiplierByIndex(int itemIndex) {
  // Outside the table: 1, the factor that AddCurrency uses there.
  if (itemIndex < 0 || static_cast<std::size_t>(itemIndex) >= itemsRewardMultiplier.size()) return 1;
  const float m = std::trunc(itemsRewardMultiplier[static_cast<std::size_t>(itemIndex)]);
  if (!(m == m) || std::fabs(m) > 2147483520.0f) return 1;
  return static_cast<int>(m);
}

// ------------------------------------------------------------------ lock items

void RewardedVideoController::InitListItems() {
  // Has to run before InitLockItems, which reads each entry's multiplier to generate prices.
  for (std::size_t L = 0; L < lockItems.size(); ++L) {
    ListOfList* list = lockItems[L].Get();
    if (!list) continue;
    // Counts the entries that exist, not the slots: with an empty slot between two entries, the
    // second still gets multiplier 1. Entries beyond the table keep the multiplier they had and
    // log one error each.
    std::size_t k = 0;
    for (const Handle<ListItem>& handle : list->listItems) {
      ListItem* entry = handle.Get();
      if (!entry) continue;
      entry->useMultiplier = !dontUseMultipliers;
      if (k < itemsRewardMultiplier.size()) {
        entry->multiplier = itemsRewardMultiplier[k];
        ++k;
      } else {
        std::string line = "LockItems array length more than ItemsRewardMultiplier array length!! LockItems array #";
        AppendInt(line, static_cast<std::int64_t>(L));
        Log::Error(line);
      }
    }
  }
}

void RewardedVideoController::InitLockItems() {
  // Leaves before the reward increase too, so the video reward stays at its starting amount.
  if (noLockItems) return;
  if (lockItems.empty()) Log::Error("Lock items array is empty!");
  for (std::size_t L = 0; L < lockItems.size(); ++L) {
    ListOfList* list = lockItems[L].Get();
    if (!list) continue;
    // A list shorter than the multiplier table starts at 2, which raises its first generated price
    // as well as its first index.
    int step = list->listItems.size() < itemsRewardMultiplier.size() ? 2 : 1;
    // Each list has its own block of ten: starting at step 1, list 0 counts from 1 and list 1 from
    // 11. Up to nine entries stay clear of the next block whichever step is used. The numbers form
    // the storage keys, so reordering lists or entries attaches saved states to other items.
    std::int64_t index = step + 10 * static_cast<std::int64_t>(L);
    for (const Handle<ListItem>& handle : list->listItems) {
      ListItem* entry = handle.Get();
      LockItem* item = entry ? entry->lockItem.Get() : nullptr;
      if (item) {
        // Set before InitLockItem, which looks up the stored state under this number.
        item->itemIndex = static_cast<std::int32_t>(index);
        item->InitLockItem();
        if (item->typeLock == TypeOfLock::Shop) {
          if (autogenerateShopPrices) {
            const float m = entry->useMultiplier ? entry->multiplier : 1.0f;
            // With a starting reward of 500 and a free reward of 125, step 1 and multiplier 2 give
            // 2 * 1 * 250 = 500. Step 2 and multiplier 3 give 3 * 2 * 250 = 1500, plus one free
            // reward, 1625.
            const float product = m * static_cast<float>(step) * static_cast<float>(startVideoRewardAmount / 2);
            const float whole = std::trunc(product);
            // NaN counts as 0, and the limits keep the conversion to an integer defined for huge
            // multipliers.
            const std::int64_t base = (whole == whole) ? static_cast<std::int64_t>(std::fmax(std::fmin(whole, 2e9f), -2e9f)) : 0;
            const std::int32_t generated = SaturatingAdd(0, base + std::int64_t{freeRewardAmount} * (step - 1));
            item->price = generated;
            entry->price = generated;
          }
          shopItems.emplace_back(item);
          // Moves on for shop items alone, so simple locks in between do not make later prices
          // rise.
          ++step;
        }
      }
      // Counts empty slots and missing items too, so filling a gap later does not renumber the
      // items after it.
      ++index;
    }
  }
  // Comes after the loop because it counts the shop items whose stored state has just been read as
  // open.
  CheckForVideoRewardIncrease();
}

void RewardedVideoController::SetLockItem(LockItem* item) {
  if (LockItem* current = currentLockItem.Get(); current && current->useGlobalLock) {
    ClearLockItem();
    // A current global item is only cleared, by itself or by another global item. A local
    // item goes on to become current: left out, its dialog would open for no item, and a
    // video watched there would unlock nothing.
    if (!item || item->useGlobalLock) return;
  }
  // Only the current item may be unlocked by the next video: the one before (or this
  // one, made current again) leaves the list first, so that one video never unlocks
  // two items and a closed dialog leaves nothing behind to be unlocked.
  ClearLockItem();
  currentLockItem = item;
  if (!item) return;
  if (item->typeLock == TypeOfLock::Shop) {
    std::string text;
    AppendInt(text, item->price);
    if (TextLabel* l = currentLockItemPriceLabel.Get()) l->SetText(text);
    // A price of 300 shows as "300" on one label and "-300" on the other.
    if (TextLabel* l = buyPriceLabel.Get()) l->SetText("-" + text);
  } else {
    // Simple locks alone wait for a video; a shop item is never put on this event here and opens
    // through Buy.
    AdsManager::OnRewardedVideoShown.Subscribe(Callback::Bind<&LockItem::Unlock>(item));
  }
  TextLabel* label = multiplierLabel.Get();
  // Item numbers start at 1 and the table at 0, so item 3 shows the third multiplier. Item 1
  // leaves the label as it is.
  if (!dontUseMultipliers && label && item->itemIndex >= 2 &&
      static_cast<std::size_t>(item->itemIndex - 1) < itemsRewardMultiplier.size()) {
    const float m = itemsRewardMultiplier[static_cast<std::size_t>(item->itemIndex - 1)];
    // The general numeric form: the shortest text that reads back as the same float.
    char buf[32];
    // Nine significant digits are enough for any float to read back exactly. For 2.5 one digit
    // gives "2", which does not match, and two give "2.5".
    for (int digits = 1; digits <= 9; ++digits) {
      std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(m));
      if (std::strtof(buf, nullptr) == m) break;
    }
    label->SetText(buf);
    if (SceneObject* parent = label->Owner().Parent()) parent->SetActive(true);
  }
}

// Removes only the Unlock subscription; the InitLockItem one that a global item makes in OnEnable
// stays until that item is disabled.
void RewardedVideoController::ClearLockItem() {
  if (LockItem* item = currentLockItem.Get())
    AdsManager::OnRewardedVideoShown.Unsubscribe(Callback::Bind<&LockItem::Unlock>(item));
  currentLockItem.Reset();
}

void RewardedVideoController::UpdateLockUI(TypeOfLock typeLock, bool flag) {
  SetActive(typeLock == TypeOfLock::Shop ? shopLockUI : simpleLockUI, !flag);
}

void RewardedVideoController::CloseLockUI(TypeOfLock typeLock) {
  SetActive(typeLock == TypeOfLock::Shop ? shopLockUI : simpleLockUI, false);
  // The multiplier display belongs to the current item, so it goes away along with the overlay.
  if (TextLabel* label = multiplierLabel.Get())
    if (SceneObject* parent = label->Owner().Parent()) parent->SetActive(false);
}

void RewardedVideoController::ShowSimpleLockDialog() { SetActive(simpleLockDialogUI, true); }

void RewardedVideoController::CloseSimpleLockDialog() {
  SetActive(simpleLockDialogUI, false);
  // Closing the dialog gives up a local item, so a later video does not unlock it. A global item
  // stays current.
  if (LockItem* item = currentLockItem.Get(); item && !item->useGlobalLock) ClearLockItem();
}

void RewardedVideoController::SimpleLockDialogYes() {
  // Drops the time-based item first, so the video that unlocks an item does not also pay a reward.
  ClearTimeBasedItem();
  ShowVideoBanner();
}

void RewardedVideoController::ShowShopLockDialog() { SetActive(shopLockDialogUI, true); }
void RewardedVideoController::CloseShopLockDialog() { SetActive(shopLockDialogUI, false); }

void RewardedVideoController::ShopLockDialogYes() {
  LockItem* item = currentLockItem.Get();
  // Without a current item there is nothing to buy: refused as a short balance is.
  if (!item || currency < item->price) {
    PlayDeny();
    return;
  }
  CloseShopLockDialog();
  if (!item->Buy()) {
    // Not stored: the balance stayed and the item stays locked.
    UpdateCurrencyUI();
    PlayDeny();
    return;
  }
  UpdateCurrencyUI();
  // The item just bought may raise the video reward, so this has to follow Buy.
  CheckForVideoRewardIncrease();
  PlaySuccess();
}

// ------------------------------------------------------------------ wallet

void RewardedVideoController::LoadCurrency() {
  IPreferences* prefs = GetHost().Find<IPreferences>();
  // Keeps the configured amount before the stored balance replaces it; it is the one-time starting
  // grant below.
  startCurrency = currency;
  currency = prefs ? prefs->GetInt(kCurrencyKey, 0) : 0;
  // A stored 0 and a missing key look alike here. Saving writes the key, so with a store the
  // starting grant below is not added on top of the debug amount.
  if (currency == 0 && debug) {
    currency = 100000;
    SaveCurrency();
    UpdateCurrencyUI();
  }
  // Granted once: AddCurrency stores the balance, and from then on the key exists even when the
  // player has spent everything.
  if (useCustomCurrency && prefs && !prefs->HasKey(kCurrencyKey)) AddCurrency(startCurrency, -1);
  UpdateCurrencyUI();
}

// Index -1, like any index outside the table, means a factor of 1. With a factor of 2.5 a value of
// 50 adds 125, and -3 takes off 7.
int RewardedVideoController::AddCurrency(int value, int itemIndex) {
  float factor = 1.0f;
  if (itemIndex >= 0 && !dontUseMultipliers && static_cast<std::size_t>(itemIndex) < itemsRewardMultiplier.size())
    factor = itemsRewardMultiplier[static_cast<std::size_t>(itemIndex)];
  // The amount passes through 32-bit float arithmetic, truncated toward zero.
  float scaled = static_cast<float>(value) * factor;
  std::int64_t amount;
  if (!(scaled == scaled)) {
    amount = 0;
  } else if (scaled >= 9.2e18f) {
    // The bounds lie just inside the 64-bit range, where the plain conversion is still defined.
    // Half the range is used beyond them so that SaturatingAdd cannot overflow its own sum.
    amount = std::numeric_limits<std::int64_t>::max() / 2;
  } else if (scaled <= -9.2e18f) {
    amount = std::numeric_limits<std::int64_t>::min() / 2;
  } else {
    amount = static_cast<std::int64_t>(std::trunc(scaled));
  }
  currency = SaturatingAdd(currency, amount);
  SaveCurrency();
  // Needed although saving also syncs the balances: RestoreBalance skips a wallet that already
  // holds the new value and so does not redraw its label.
  UpdateCurrencyUI();
  // Returns the value as passed in for -1, otherwise the scaled amount limited to int. Neither
  // shows how much a full wallet cut off.
  if (itemIndex == -1) return value;
  if (amount > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (amount < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(amount);
}

void RewardedVideoController::SaveCurrency() { StoreBalance(GetHost(), currency); }

void RewardedVideoController::UpdateCurrencyUI() { ShowBalance(currencyLabel, currency); }

// Without a store nothing is saved, but the wallet and the shop are still brought to the same
// balance.
void StoreBalance(Host& host, std::int32_t balance) {
  if (IPreferences* prefs = host.Find<IPreferences>()) prefs->SetInt(RewardedVideoController::kCurrencyKey, balance);
  RestoreBalance(balance);
}

// Changes memory and labels only and writes nothing to the store, so Buy can use it to undo a
// payment that was not stored. The wallet and the shop each hold their own copy, and both must be
// set or they would show different balances.
void RestoreBalance(std::int32_t balance) {
  if (RewardedVideoController* wallet = RewardedVideoController::Instance.Get(); wallet && wallet->currency != balance) {
    wallet->currency = balance;
    wallet->UpdateCurrencyUI();
  }
  if (ShopController* shop = ShopController::Instance.Get(); shop && shop->currency != balance) {
    shop->currency = balance;
    shop->UpdateCurrencyUI();
  }
}

void ShowBalance(const Handle<TextLabel>& label, std::int32_t balance) {
  if (TextLabel* l = label.Get()) {
    std::string text;
    AppendInt(text, balance);
    l->SetText(text);
  }
}

}  // namespace seeker
