#pragma once
// The scene's economy controller. Its wallet holds the soft currency, stored
// under "shopcurrency" and written whole after every change.

#include <cstdint>
#include <vector>

#include "core/scene.h"
#include "core/slot.h"
#include "core/ui.h"

namespace seeker {

class RewardedVideoController : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  static inline InstanceSlot<RewardedVideoController> Instance;
  static constexpr const char* kCurrencyKey = "shopcurrency";

  /// Test switch: a stored balance of 0 loads as 100000.
  bool debug = false;
  /// Grants the configured `currency` once, on the first run against an empty store.
  bool useCustomCurrency = false;
  /// As configured: the starting amount. After creation: the balance.
  std::int32_t currency = 0;
  bool dontUseMultipliers = false;
  std::vector<float> itemsRewardMultiplier = {1.0f, 1.25f, 1.25f, 2.0f, 3.0f, 4.0f, 5.0f};
  Handle<TextLabel> currencyLabel;

  /// Adds `value` (negative to spend) scaled by the multiplier of `itemIndex` (-1: none).
  /// Returns `value` when itemIndex is -1, otherwise the amount actually added.
  /// The balance saturates at the limits of 32 bits.
  int AddCurrency(int value, int itemIndex);
  bool CanBuy(int price) const { return currency >= price; }
  void SaveCurrency();
  void UpdateCurrencyUI();

  void OnCreate() override;

 private:
  void LoadCurrency();
  std::int32_t startCurrency = 0;
};

/// Adds with saturation at the limits of a 32-bit signed balance.
std::int32_t SaturatingAdd(std::int32_t balance, std::int64_t amount);
/// Stores the balance under "shopcurrency" and brings every wallet holder of the
/// scene to it, so that no holder later writes back a stale balance.
void StoreBalance(Host& host, std::int32_t balance);
/// Shows a balance as plain decimal digits, on the label if it is set.
void ShowBalance(const Handle<TextLabel>& label, std::int32_t balance);

}  // namespace seeker
