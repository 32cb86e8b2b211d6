/*
 * Takes the player from picking a shop item to paying for it. A shop item hands itself over
 * through SetShopItem and opens the dialog; DialogYes then checks the balance and leaves payment,
 * storage and rollback to that item's Buy, which writes to this controller's currency directly.
 * The balance is read from preferences once, at creation, and is stored through StoreBalance after
 * that, so other wallet holders follow each change. List entries use the same controller to drive
 * the one lock overlay they share.
 */
#include "economy/shop_controller.h"

#include <string>

#include "core/kernel/format.h"
#include "core/kernel/log.h"
#include "core/services/device_state.h"
#include "core/services/preferences.h"
#include "economy/rewarded_video_controller.h"
#include "economy/shop_item.h"

namespace seeker {

const ComponentType& ShopController::StaticType() {
  using S = ShopController;
  // Built on the first call and reused afterwards. SetShopItem and SetListItem are not registered
  // here; the shop items and list entries call them directly.
  static const ComponentType type = ComponentType::Builder<S>("ShopController")
                                        .Field("clearPrefsOnStart", &S::clearPrefsOnStart)
                                        .Field("currency", &S::currency)
                                        .Field("currencyLabel", &S::currencyLabel)
                                        .Field("buyPriceLabel", &S::buyPriceLabel)
                                        .Field("currentListItem", &S::currentListItem)
                                        .Field("currentShopItem", &S::currentShopItem)
                                        .Field("shopUI", &S::shopUI)
                                        .Field("dialogUI", &S::dialogUI)
                                        .Field("lockUI", &S::lockUI)
                                        .Field("successSound", &S::successSound)
                                        .Field("denySound", &S::denySound)
                                        .Field("aSource", &S::aSource)
                                        .Operation("AddCurrency", &S::AddCurrency)
                                        .Operation("CanBuy", &S::CanBuy)
                                        .Operation("SaveCurrency", &S::SaveCurrency)
                                        .Operation("UpdateCurrencyUI", &S::UpdateCurrencyUI)
                                        .Operation("ShowShop", &S::ShowShop)
                                        .Operation("CloseShop", &S::CloseShop)
                                        .Operation("ShowDialog", &S::ShowDialog)
                                        .Operation("CloseDialog", &S::CloseDialog)
                                        .Operation("DialogYes", &S::DialogYes)
                                        .Operation("UpdateLockUI", &S::UpdateLockUI)
                                        .Operation("CloseLockUI", &S::CloseLockUI)
                                        .Operation("PlaySound", &S::PlaySound)
                                        .Build();
  return type;
}

void ShopController::OnCreate() {
  // Items and list entries find the controller only through this slot, and log an error when it is
  // still empty.
  Instance.Set(this);
  IPreferences* prefs = GetHost().Find<IPreferences>();
  // A missing key and a missing preferences service both give a balance of 0.
  currency = prefs ? prefs->GetInt(RewardedVideoController::kCurrencyKey, 0) : 0;
  UpdateCurrencyUI();
  InitShopItems();
  InitAudioSource();
}

namespace {
// Walks depth first, an object's own components before its children. An inactive child is skipped
// with its whole subtree, while the root is searched even if it is inactive itself.
void CollectShopItems(SceneObject& object, bool root, std::vector<ShopItem*>& out) {
  if (!root && !object.ActiveSelf()) return;
  for (const auto& c : object.Components())
    if (auto* item = dynamic_cast<ShopItem*>(c.get()); item && item->IsAlive()) out.push_back(item);
  for (SceneObject* child : object.Children()) CollectShopItems(*child, false, out);
}
}  // namespace

// Passes each item's index on to the list entry it unlocks. The entry builds its preferences key
// from that index, so an item and its entry must agree on it.
void ShopController::InitShopItems() {
  std::vector<ShopItem*> items;
  CollectShopItems(Owner(), true, items);
  for (ShopItem* item : items) item->SetListItemIndex();
}

void ShopController::InitAudioSource() {
  // Replaces whatever aSource was configured with; PlaySound goes through this source.
  auto& source = Owner().AddComponent<AudioSource>();
  source.SetSpatialBlend(0);
  aSource = &source;
}

void ShopController::AddCurrency(int value) {
  // The sum stops at the 32-bit limits instead of wrapping: 2147483000 plus 1000 gives 2147483647.
  // The field must be updated before SaveCurrency, which stores the field and takes no amount.
  currency = SaturatingAdd(currency, value);
  SaveCurrency();
  UpdateCurrencyUI();
}

void ShopController::SaveCurrency() { StoreBalance(GetHost(), currency); }

void ShopController::UpdateCurrencyUI() { ShowBalance(currencyLabel, currency); }

void ShopController::ShowShop() { SetActive(shopUI, true); }
void ShopController::CloseShop() { SetActive(shopUI, false); }
void ShopController::ShowDialog() { SetActive(dialogUI, true); }
void ShopController::CloseDialog() { SetActive(dialogUI, false); }

void ShopController::DialogYes() {
  // A balance equal to the price is enough: 500 buys an item priced 500. On refusal the dialog
  // stays open.
  ShopItem* item = currentShopItem.Get();
  // Without a current item there is nothing to buy: refused as a short balance is.
  if (!item || currency < item->price) {
    PlaySound(denySound);
    return;
  }
  // Closed before the purchase is tried, so the dialog is gone whether or not the purchase can be
  // stored.
  CloseDialog();
  if (!item->Buy()) {
    // Not stored: the balance stayed and nothing was given.
    UpdateCurrencyUI();
    PlaySound(denySound);
    return;
  }
  UpdateCurrencyUI();
  PlaySound(successSound);
}

void ShopController::SetShopItem(ShopItem* item) {
  // Selecting the same item again leaves the price label untouched. Passing null clears the
  // selection, after which DialogYes refuses.
  if (currentShopItem.Get() == item) return;
  currentShopItem = item;
  if (!item) return;
  if (TextLabel* label = buyPriceLabel.Get()) {
    std::string text;
    AppendInt(text, item->price);
    label->SetText(text);
  }
}

void ShopController::SetListItem(ShopListItem* item) {
  // The entry kept here is the only one whose lock changes reach the overlay;
  // ShopListItem::UpdateLockUI compares itself with it.
  if (currentListItem.Get() == item) return;
  currentListItem = item;
}

// The flag means "unlocked", so it is inverted: true hides the overlay and false shows it.
void ShopController::UpdateLockUI(bool flag) { SetActive(lockUI, !flag); }
void ShopController::CloseLockUI() { SetActive(lockUI, false); }
void ShopController::PlaySound(Handle<AudioClip> clip) { PlayOnce(aSource, clip); }

}  // namespace seeker
