#include "economy/shop_controller.h"

#include "core/services.h"
#include "economy/rewarded_video_controller.h"

namespace seeker {

const ComponentType& ShopController::StaticType() {
  static const ComponentType type = ComponentType::Builder<ShopController>("ShopController")
                                        .Field("currency", &ShopController::currency)
                                        .Field("currencyLabel", &ShopController::currencyLabel)
                                        .Operation("AddCurrency", &ShopController::AddCurrency)
                                        .Operation("CanBuy", &ShopController::CanBuy)
                                        .Operation("SaveCurrency", &ShopController::SaveCurrency)
                                        .Operation("UpdateCurrencyUI", &ShopController::UpdateCurrencyUI)
                                        .Build();
  return type;
}

void ShopController::OnCreate() {
  Instance.Set(this);
  IPreferences* prefs = GetHost().Find<IPreferences>();
  currency = prefs ? prefs->GetInt(RewardedVideoController::kCurrencyKey, 0) : 0;
  UpdateCurrencyUI();
}

void ShopController::AddCurrency(int value) {
  currency = SaturatingAdd(currency, value);
  SaveCurrency();
  UpdateCurrencyUI();
}

void ShopController::SaveCurrency() { StoreBalance(GetHost(), currency); }

void ShopController::UpdateCurrencyUI() { ShowBalance(currencyLabel, currency); }

}  // namespace seeker
