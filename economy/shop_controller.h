#pragma once
// The shop's controller. Its wallet keeps a second copy of the balance under
// the same key; the two holders keep each other in step when both are present.

#include <cstdint>

#include "core/scene.h"
#include "core/slot.h"
#include "core/ui.h"

namespace seeker {

class ShopController : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  static inline InstanceSlot<ShopController> Instance;

  std::int32_t currency = 0;
  Handle<TextLabel> currencyLabel;

  void AddCurrency(int value);
  bool CanBuy(int price) const { return currency >= price; }
  void SaveCurrency();
  void UpdateCurrencyUI();

  void OnCreate() override;
};

}  // namespace seeker
