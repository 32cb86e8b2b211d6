/*
 * Keeps two kinds of state in preferences: how many of each shop item are held, and whether a list
 * entry is unlocked. Both are read back whenever the component is enabled, and availability is
 * derived from them. Buy ties the two together: it raises the quantity, lowers the controller's
 * balance and marks the linked entry as unlocked in one group of writes, and updates the labels
 * and the entry only once that group is committed. Items and entries share an index, which
 * SetListItemIndex copies from the item to its entry.
 */
#include "economy/shop_item.h"

#include "core/kernel/format.h"
#include "core/kernel/log.h"
#include "core/services/device_state.h"
#include "core/services/preferences.h"
#include "economy/rewarded_video_controller.h"

namespace seeker {

const ComponentType& ShopListItem::StaticType() {
  static const ComponentType type = ComponentType::Builder<ShopListItem>("ShopListItem")
                                        .Field("lockOnStart", &ShopListItem::lockOnStart)
                                        .Field("available", &ShopListItem::available)
                                        .Field("itemIndex", &ShopListItem::itemIndex)
                                        .Private("sc", &ShopListItem::sc)
                                        .Operation("Unlock", &ShopListItem::Unlock)
                                        .Operation("Lock", &ShopListItem::Lock)
                                        .Build();
  return type;
}

const ComponentType& ShopItem::StaticType() {
  static const ComponentType type = ComponentType::Builder<ShopItem>("ShopItem")
                                        .Field("unlockableItem", &ShopItem::unlockableItem)
                                        .Field("available", &ShopItem::available)
                                        .Field("itemIndex", &ShopItem::itemIndex)
                                        .Field("currentQuantity", &ShopItem::currentQuantity)
                                        .Field("maxQuantity", &ShopItem::maxQuantity)
                                        .Field("price", &ShopItem::price)
                                        .Field("priceLabel", &ShopItem::priceLabel)
                                        .Field("quantityLabel", &ShopItem::quantityLabel)
                                        .Field("hideQuantityOnDisable", &ShopItem::hideQuantityOnDisable)
                                        .Field("lockUI", &ShopItem::lockUI)
                                        .Field("buyButton", &ShopItem::buyButton)
                                        .Private("sc", &ShopItem::sc)
                                        .Operation("ShowDialog", &ShopItem::ShowDialog)
                                        .Operation("Buy", &ShopItem::Buy)
                                        .Operation("UseItem", &ShopItem::UseItem)
                                        .Operation("Unlock", &ShopItem::Unlock)
                                        .Operation("Lock", &ShopItem::Lock)
                                        .Operation("SetListItemIndex", &ShopItem::SetListItemIndex)
                                        .Build();
  return type;
}

// ------------------------------------------------------------------ shop list items

std::string ShopListItem::Key() const {
  // The index is the only part that varies, so entries with the same itemIndex share one stored
  // flag.
  std::string key = kKeyPrefix;
  AppendInt(key, itemIndex);
  return key;
}

void ShopListItem::OnEnable() {
  sc = ShopController::Instance.Get();
  // Must come before Unlock or Lock below: UpdateLockUI ignores an entry that is not the
  // controller's current one, and the overlay would keep its old state.
  if (ShopController* shop = sc.Get()) shop->SetListItem(this);
  else Log::Error("ShopController not found!");
  IPreferences* prefs = GetHost().Find<IPreferences>();
  // Only a stored 1 counts as unlocked; a missing key or a missing service reads as locked.
  const bool stored = prefs && prefs->GetInt(Key(), 0) == 1;
  available = stored;
  // An entry without lockOnStart is unlocked and stored as such on every enable. With lockOnStart
  // and a stored 1 neither call is needed, since available is already true.
  if (!lockOnStart) Unlock();
  else if (!stored) Lock();
}

void ShopListItem::OnDisable() {
  // Only the overlay is hidden; the entry's availability and its stored flag stay as they are.
  if (ShopController* shop = sc.Get()) shop->CloseLockUI();
}

void ShopListItem::Unlock() {
  available = true;
  // A purchase has stored it already.
  if (IPreferences* prefs = GetHost().Find<IPreferences>(); prefs && prefs->GetInt(Key(), 0) != 1)
    prefs->SetInt(Key(), 1);
  UpdateLockUI(true);
}

void ShopListItem::Lock() {
  available = false;
  // Overwrites an earlier unlock, so an entry with lockOnStart comes back locked the next time it
  // is enabled.
  if (IPreferences* prefs = GetHost().Find<IPreferences>()) prefs->SetInt(Key(), 0);
  UpdateLockUI(false);
}

void ShopListItem::UpdateLockUI(bool flag) {
  if (ShopController* shop = sc.Get(); shop && shop->currentListItem.Get() == this) shop->UpdateLockUI(flag);
}

// ------------------------------------------------------------------ shop items

std::string ShopItem::Key() const {
  // Index 3 gives "shopitem_3_quantity". Changing this format would orphan the quantities already
  // stored.
  std::string key = "shopitem_";
  AppendInt(key, itemIndex);
  key += "_quantity";
  return key;
}

void ShopItem::SetListItemIndex() {
  // An item without an entry to unlock simply unlocks none.
  if (ShopListItem* entry = unlockableItem.Get()) entry->itemIndex = itemIndex;
}

void ShopItem::OnEnable() {
  // A button set in the configuration wins; otherwise the one on the item's own object is used, if
  // there is one.
  if (!buyButton) buyButton = Owner().GetComponent<Button>();
  IPreferences* prefs = GetHost().Find<IPreferences>();
  currentQuantity = prefs ? prefs->GetInt(Key(), 0) : 0;
  // With maxQuantity 3, stored quantities 0, 1 and 2 leave the item on sale and 3 locks it. A
  // negative stored value locks it too, and so does a maxQuantity of 0.
  if (currentQuantity >= 0 && currentQuantity < maxQuantity) {
    available = true;
    UpdateQuantityLabel();
    UpdateLockUI(true);
    UpdatePriceLabel();
  } else {
    available = false;
    UpdateLockUI(false);
    UpdatePriceLabel();
  }
}

void ShopItem::OnBeforeFirstFrame() {
  // If the slot is still empty here, ShowDialog and Buy each try the lookup again.
  sc = ShopController::Instance.Get();
  if (!sc) Log::Error("ShopController not found!");
}

void ShopItem::UpdateLockUI(bool flag) {
  // As in the controller, true means unlocked: the lock is hidden and the button can be pressed.
  // The labels' whole objects are switched, and only when hideQuantityOnDisable is set.
  SetActive(lockUI, !flag);
  if (Button* b = buyButton.Get()) b->SetInteractable(flag);
  if (hideQuantityOnDisable) {
    if (TextLabel* l = quantityLabel.Get()) l->Owner().SetActive(flag);
    if (TextLabel* l = priceLabel.Get()) l->Owner().SetActive(flag);
  }
}

void ShopItem::UpdateQuantityLabel() {
  if (TextLabel* l = quantityLabel.Get()) {
    std::string text;
    AppendInt(text, currentQuantity);
    l->SetText(text);
  }
}

void ShopItem::UpdatePriceLabel() {
  if (TextLabel* l = priceLabel.Get()) {
    std::string text;
    AppendInt(text, price);
    l->SetText(text);
  }
}

void ShopItem::ShowDialog() {
  // Before the first frame the shop is not known yet; it is looked up now.
  if (!sc) sc = ShopController::Instance.Get();
  ShopController* shop = sc.Get();
  if (!shop) return;
  // Selecting comes first: it fills in the price shown in the dialog and makes this the item that
  // DialogYes will buy.
  shop->SetShopItem(this);
  shop->ShowDialog();
}

// Returns false only when the group of writes could not be stored. DialogYes relies on this to
// tell a failed save apart.
bool ShopItem::Buy() {
  if (!sc) sc = ShopController::Instance.Get();
  ShopController* shop = sc.Get();
  if (!shop || !available || shop->currency < price || currentQuantity >= maxQuantity) return true;
  // The item, the payment and the unlocked entry are one group: all stored before anything
  // shows them, or none.
  IPreferences* prefs = GetHost().Find<IPreferences>();
  // Kept for the rollback, because SaveCurrency below moves every wallet holder to the new balance
  // before the commit is known to succeed.
  const std::int32_t balance = shop->currency;
  ShopListItem* unlocks = unlockableItem.Get();
  // An entry that is already available is dropped here, so its flag is not written again and
  // Unlock is not called on it.
  if (unlocks && unlocks->available) unlocks = nullptr;
  PreferencesWrites writes(prefs);
  ++currentQuantity;
  if (prefs) prefs->SetInt(Key(), currentQuantity);
  // The price is widened to 64 bits before it is negated, so the negation cannot overflow. A
  // balance of 1200 and a price of 500 leave 700.
  shop->currency = SaturatingAdd(shop->currency, -std::int64_t{price});
  shop->SaveCurrency();
  // Writes the flag directly instead of calling Unlock, which would also show the entry as open
  // before the commit.
  if (prefs && unlocks) prefs->SetInt(unlocks->Key(), 1);
  if (!writes.Commit()) {
    // Undoes in memory what was done before the commit: the quantity drops back, the other wallet
    // holders return through RestoreBalance, and this shop's own balance is reset. The labels for
    // quantity and lock were not touched yet.
    --currentQuantity;
    RestoreBalance(balance);
    shop->currency = balance;
    shop->UpdateCurrencyUI();
    Log::Error("Shop item " + Key() + ": the purchase could not be stored; nothing was bought or paid");
    return false;
  }
  shop->UpdateCurrencyUI();
  UpdateQuantityLabel();
  // With maxQuantity 3, the third purchase brings the quantity from 2 to 3 and locks the item.
  if (currentQuantity == maxQuantity) {
    available = false;
    UpdateLockUI(false);
  }
  // Runs only after the commit, so Unlock finds the flag stored and just updates the entry and the
  // overlay.
  if (unlocks) unlocks->Unlock();
  return true;
}

void ShopItem::UseItem() {
  // With nothing held there is no write, so using an item cannot take the stored quantity below 0.
  if (currentQuantity <= 0) return;
  --currentQuantity;
  UpdateQuantityLabel();
  if (IPreferences* prefs = GetHost().Find<IPreferences>()) prefs->SetInt(Key(), currentQuantity);
}

void ShopItem::Unlock() {
  // Neither Unlock nor Lock writes to preferences; the next OnEnable derives availability from the
  // stored quantity again.
  available = true;
  UpdateQuantityLabel();
  UpdateLockUI(true);
}

void ShopItem::Lock() {
  available = false;
  UpdateLockUI(false);
}

}  // namespace seeker
