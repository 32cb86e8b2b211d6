#pragma once
// The shop's controller: the shop screen, its purchase dialog, the lock overlay
// of the current shop entry, and a second copy of the wallet's balance under the
// same key (the two holders keep each other in step when both are present).

#include <cstdint>

#include "core/components/audio_source.h"
#include "core/components/ui.h"
#include "core/kernel/scene.h"
#include "core/kernel/slot.h"

namespace seeker {

class ShopItem;
class ShopListItem;

class ShopController : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  static inline InstanceSlot<ShopController> Instance;

  /// Configuration flag with no behaviour.
  bool clearPrefsOnStart = false;
  std::int32_t currency = 0;
  Handle<TextLabel> currencyLabel;
  Handle<TextLabel> buyPriceLabel;
  Handle<ShopListItem> currentListItem;
  Handle<ShopItem> currentShopItem;
  Handle<SceneObject> shopUI;
  Handle<SceneObject> dialogUI;
  Handle<SceneObject> lockUI;
  Handle<AudioClip> successSound;
  Handle<AudioClip> denySound;
  Handle<AudioSource> aSource;

  void AddCurrency(int value);
  bool CanBuy(int price) const { return currency >= price; }
  void SaveCurrency();
  void UpdateCurrencyUI();

  void ShowShop();
  void CloseShop();
  void ShowDialog();
  void CloseDialog();
  void DialogYes();
  void SetShopItem(ShopItem* item);
  void SetListItem(ShopListItem* item);
  void UpdateLockUI(bool flag);
  void CloseLockUI();
  void PlaySound(Handle<AudioClip> clip);

  void OnCreate() override;

 private:
  void InitShopItems();
  void InitAudioSource();
};

}  // namespace seeker
