#pragma once
// Consumable shop items with a stored quantity up to a maximum, and the one-time
// shop entries that a first purchase unlocks.

#include <cstdint>
#include <string>

#include "core/components/ui.h"
#include "core/kernel/scene.h"
#include "economy/shop_controller.h"

namespace seeker {

class ShopListItem : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }
  static constexpr const char* kKeyPrefix = "shoplistitem_";

  /// When false, the entry unlocks itself each time it is enabled.
  bool lockOnStart = false;
  bool available = false;
  std::int32_t itemIndex = 0;

  void Unlock();
  void Lock();
  std::string Key() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  void UpdateLockUI(bool flag);
  Handle<ShopController> sc;
};

class ShopItem : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  Handle<ShopListItem> unlockableItem;
  bool available = false;
  std::int32_t itemIndex = 0;
  std::int32_t currentQuantity = 0;
  std::int32_t maxQuantity = 9;
  std::int32_t price = 100;
  Handle<TextLabel> priceLabel;
  Handle<TextLabel> quantityLabel;
  bool hideQuantityOnDisable = false;
  Handle<SceneObject> lockUI;
  /// When not configured, the button on the item's own object.
  Handle<Button> buyButton;

  void ShowDialog();
  /// Adds one to the quantity, pays the price and unlocks the list entry: all stored or
  /// none. False only when the store could not keep them (nothing was bought or paid).
  bool Buy();
  void UseItem();
  void Unlock();
  void Lock();
  void SetListItemIndex();
  /// "shopitem_" + index + "_quantity".
  std::string Key() const;

  void OnEnable() override;
  void OnBeforeFirstFrame() override;

 private:
  void UpdateQuantityLabel();
  void UpdatePriceLabel();
  void UpdateLockUI(bool flag);
  Handle<ShopController> sc;
};

}  // namespace seeker
