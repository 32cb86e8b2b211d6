#include "economy/rewarded_video_controller.h"

#include <cmath>
#include <limits>

#include "core/format.h"
#include "core/services.h"
#include "economy/shop_controller.h"

namespace seeker {

std::int32_t SaturatingAdd(std::int32_t balance, std::int64_t amount) {
  std::int64_t sum = std::int64_t{balance} + amount;
  if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(sum);
}

const ComponentType& RewardedVideoController::StaticType() {
  static const ComponentType type =
      ComponentType::Builder<RewardedVideoController>("RewardedVideoController")
          .Field("debug", &RewardedVideoController::debug)
          .Field("useCustomCurrency", &RewardedVideoController::useCustomCurrency)
          .Field("currency", &RewardedVideoController::currency)
          .Field("dontUseMultipliers", &RewardedVideoController::dontUseMultipliers)
          .Field("itemsRewardMultiplier", &RewardedVideoController::itemsRewardMultiplier)
          .Field("currencyLabel", &RewardedVideoController::currencyLabel)
          .Private("startCurrency", &RewardedVideoController::startCurrency)
          .Operation("AddCurrency", &RewardedVideoController::AddCurrency)
          .Operation("CanBuy", &RewardedVideoController::CanBuy)
          .Operation("SaveCurrency", &RewardedVideoController::SaveCurrency)
          .Operation("UpdateCurrencyUI", &RewardedVideoController::UpdateCurrencyUI)
          .Build();
  return type;
}

void RewardedVideoController::OnCreate() {
  Instance.Set(this);
  LoadCurrency();
}

void RewardedVideoController::LoadCurrency() {
  IPreferences* prefs = GetHost().Find<IPreferences>();
  startCurrency = currency;
  currency = prefs ? prefs->GetInt(kCurrencyKey, 0) : 0;
  if (currency == 0 && debug) {
    currency = 100000;
    SaveCurrency();
    UpdateCurrencyUI();
  }
  if (useCustomCurrency && prefs && !prefs->HasKey(kCurrencyKey)) AddCurrency(startCurrency, -1);
  UpdateCurrencyUI();
}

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
    amount = std::numeric_limits<std::int64_t>::max() / 2;
  } else if (scaled <= -9.2e18f) {
    amount = std::numeric_limits<std::int64_t>::min() / 2;
  } else {
    amount = static_cast<std::int64_t>(std::trunc(scaled));
  }
  currency = SaturatingAdd(currency, amount);
  SaveCurrency();
  UpdateCurrencyUI();
  if (itemIndex == -1) return value;
  if (amount > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (amount < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(amount);
}

void RewardedVideoController::SaveCurrency() { StoreBalance(GetHost(), currency); }

void RewardedVideoController::UpdateCurrencyUI() { ShowBalance(currencyLabel, currency); }

void StoreBalance(Host& host, std::int32_t balance) {
  if (IPreferences* prefs = host.Find<IPreferences>()) prefs->SetInt(RewardedVideoController::kCurrencyKey, balance);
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
