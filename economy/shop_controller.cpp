#include "economy/shop_controller.h"

#include "core/format.h"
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

void ShopController::SaveCurrency() {
  if (IPreferences* prefs = GetHost().Find<IPreferences>()) prefs->SetInt(RewardedVideoController::kCurrencyKey, currency);
  if (RewardedVideoController* wallet = RewardedVideoController::Instance.Get(); wallet && wallet->currency != currency) {
    wallet->currency = currency;
    wallet->UpdateCurrencyUI();
  }
}

void ShopController::UpdateCurrencyUI() {
  if (TextLabel* label = currencyLabel.Get()) {
    std::string text;
    AppendInt(text, currency);
    label->SetText(text);
  }
}

}  // namespace seeker
