/*
 * Keeps an item's open or locked state in step across the available flag, the integer stored under
 * its key and the overlay that covers it. The first InitLockItem only reads the store; later ones
 * also apply the state through Unlock or Lock. A simple lock opens when a rewarded video raises
 * the event that the controller put Unlock on, a shop lock through Buy, which stores payment and
 * item together before Unlock shows the result.
 */
#include "economy/lock_item.h"

#include "ads/ads_manager.h"
#include "core/kernel/format.h"
#include "core/kernel/log.h"
#include "core/services/device_state.h"
#include "core/services/preferences.h"

namespace seeker {

const ComponentType& LockItem::StaticType() {
  static const ComponentType type = ComponentType::Builder<LockItem>("LockItem")
                                        .Field("typeLock", &LockItem::typeLock)
                                        .Field("lockOnStart", &LockItem::lockOnStart)
                                        .Field("available", &LockItem::available)
                                        .Field("useGlobalLock", &LockItem::useGlobalLock)
                                        .Field("itemIndex", &LockItem::itemIndex)
                                        .Field("localLockUI", &LockItem::localLockUI)
                                        .Field("RVC", &LockItem::RVC)
                                        .Field("price", &LockItem::price)
                                        .Private("isInitialized", &LockItem::isInitialized)
                                        .Operation("InitLockItem", &LockItem::InitLockItem)
                                        .Operation("ShowLockDialog", &LockItem::ShowLockDialog)
                                        .Operation("Unlock", &LockItem::Unlock)
                                        .Operation("Lock", &LockItem::Lock)
                                        .Operation("Buy", &LockItem::Buy)
                                        .Raises("OnLockItemUnlock", LockItem::OnLockItemUnlock)
          .Build();
  return type;
}

const ComponentType& ListItem::StaticType() {
  static const ComponentType type = ComponentType::Builder<ListItem>("ListItem")
                                        .Field("lockItem", &ListItem::lockItem)
                                        .Field("multiplier", &ListItem::multiplier)
                                        .Field("price", &ListItem::price)
                                        .Field("useMultiplier", &ListItem::useMultiplier)
                                        .Required("lockItem")
                                        .Build();
  return type;
}

const ComponentType& ListOfList::StaticType() {
  static const ComponentType type = ComponentType::Builder<ListOfList>("ListOfList")
                                        .Field("listItems", &ListOfList::listItems)
                                        .Required("listItems")
                                        .Build();
  return type;
}

std::string LockItem::Key() const {
  std::string key = kKeyPrefix;
  AppendInt(key, itemIndex);
  return key;
}

// Runs from OnEnable and from the controller's InitLockItems, whichever comes first. That first
// call stops after reading the store, so nothing is shown or written until a second call.
void LockItem::InitLockItem() {
  RVC = RewardedVideoController::Instance.Get();
  IPreferences* prefs = GetHost().Find<IPreferences>();
  available = prefs && prefs->GetInt(Key(), 0) == 1;
  if (!isInitialized) {
    isInitialized = true;
    return;
  }
  // SetLockItem acts as a toggle here: when a global item is already current, it is only cleared
  // and this one does not take its place.
  if (useGlobalLock)
    if (RewardedVideoController* rvc = RVC.Get()) rvc->SetLockItem(this);
  // With lockOnStart false even a stored 0 is opened and overwritten with 1. With it true, a
  // stored 1 takes neither branch, so no event is raised.
  if (!lockOnStart) Unlock();
  else if (!available) Lock();
}

void LockItem::OnEnable() {
  InitLockItem();
  // Each rewarded video then applies the stored state again, for global items only.
  if (useGlobalLock) AdsManager::OnRewardedVideoShown.Subscribe(Callback::Bind<&LockItem::InitLockItem>(this));
}

void LockItem::OnDisable() {
  // Without a controller there is no shared overlay to close and no current item to clear.
  if (RewardedVideoController* rvc = RVC.Get()) {
    rvc->CloseLockUI(typeLock);
    rvc->ClearLockItem();
  }
  if (useGlobalLock) AdsManager::OnRewardedVideoShown.Unsubscribe(Callback::Bind<&LockItem::InitLockItem>(this));
}

void LockItem::Unlock() {
  available = true;
  // Stored before anything shows the item open (a purchase has stored it already).
  if (IPreferences* prefs = GetHost().Find<IPreferences>(); prefs && prefs->GetInt(Key(), 0) != 1)
    prefs->SetInt(Key(), 1);
  UpdateLockUI(true);
  // Drops the subscription SetLockItem made for a simple lock, so a later video does not unlock
  // the item again.
  AdsManager::OnRewardedVideoShown.Unsubscribe(Callback::Bind<&LockItem::Unlock>(this));
  // The event is static and carries no argument: listeners learn that some item opened, not which.
  if (!OnLockItemUnlock.Empty()) OnLockItemUnlock.Raise();
}

void LockItem::Lock() {
  available = false;
  if (IPreferences* prefs = GetHost().Find<IPreferences>()) prefs->SetInt(Key(), 0);
  UpdateLockUI(false);
}

// The flag means open, so the overlay gets its opposite: true hides it, false shows it.
void LockItem::UpdateLockUI(bool flag) {
  if (useGlobalLock) {
    if (RewardedVideoController* rvc = RVC.Get()) rvc->UpdateLockUI(typeLock, flag);
    return;
  }
  if (SceneObject* ui = localLockUI.Get()) ui->SetActive(!flag);
  else Log::Warning("Item's local LockUI not found!");
}

// True does not prove a sale: a balance of 80 against a price of 100 also returns true, with
// nothing changed.
bool LockItem::Buy() {
  RewardedVideoController* rvc = RVC.Get();
  // An item already open is not sold again.
  if (!rvc || available || rvc->currency < price) return true;
  IPreferences* prefs = GetHost().Find<IPreferences>();
  // AddCurrency changes the balances in memory at once, and a failed commit does not turn them
  // back, so the old value is kept for RestoreBalance.
  const std::int32_t balance = rvc->currency;
  PreferencesWrites writes(prefs);
  rvc->AddCurrency(-price, -1);
  if (prefs) prefs->SetInt(Key(), 1);
  if (!writes.Commit()) {
    RestoreBalance(balance);
    Log::Error("Lock item " + Key() + ": the purchase could not be stored; nothing was paid or unlocked");
    return false;
  }
  // The key already holds 1 here, so Unlock writes nothing more.
  Unlock();
  return true;
}

void LockItem::ShowLockDialog() {
  RewardedVideoController* rvc = RVC.Get();
  if (!rvc) return;
  // Comes before the dialog opens, because this call fills in the price labels for a shop item.
  rvc->SetLockItem(this);
  if (typeLock == TypeOfLock::Shop) rvc->ShowShopLockDialog();
  else rvc->ShowSimpleLockDialog();
}

}  // namespace seeker
