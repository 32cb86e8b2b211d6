/*
 * Checks how adding currency changes the wallet's balance, its label and the stored shopcurrency
 * value, and how a start chooses the opening balance. A test puts the stored amount in prefs
 * before Build, because the wallet picks it up while it is built, and sets the wallet's own fields
 * in the callback given to Build. Building again over the same prefs acts as a later start.
 */
#include <gtest/gtest.h>

#include "support/game_fixture.h"

namespace seeker::testing {
namespace {

struct AddCase {
  const char* name;
  int value;
  int itemIndex;
  bool dontUseMultipliers;
  int added;
  int returned;
  float firstMultiplier = 1;
  friend void PrintTo(const AddCase& c, std::ostream* os) { *os << c.name; }
};

class AddCurrency : public GameFixture, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddCurrency, ScalesThroughFloatsAndTruncatesTowardZero) {
  const AddCase& c = GetParam();
  prefs->SetInt("shopcurrency", 1000);
  Build(3, [&] {
    wallet->dontUseMultipliers = c.dontUseMultipliers;
    wallet->itemsRewardMultiplier[0] = c.firstMultiplier;
  });
  EXPECT_EQ(wallet->AddCurrency(c.value, c.itemIndex), c.returned);
  EXPECT_EQ(wallet->currency, 1000 + c.added);
  EXPECT_EQ(prefs->GetInt("shopcurrency"), 1000 + c.added);
  EXPECT_EQ(wallet->currencyLabel->Text(), std::to_string(1000 + c.added));
}

// The sign matters for -3 at index 1: rounding a fractional product down would give -4, cutting
// toward zero gives -3. GoogleTest needs the names to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Multipliers, AddCurrency,
    ::testing::Values(AddCase{"NoItem", 50, -1, false, 50, 50}, AddCase{"Item3Doubles", 100, 3, false, 200, 200},
                      AddCase{"Item0IsScaledToo", 100, 0, false, 300, 300, 3},
                      AddCase{"Item1Truncates", 3, 1, false, 3, 3}, AddCase{"NegativeTruncatesTowardZero", -3, 1, false, -3, -3},
                      AddCase{"PastTheTableIsUnscaled", 100, 7, false, 100, 100},
                      AddCase{"MultipliersOff", 10, 4, true, 10, 10},
                      AddCase{"OtherNegativeIndexIsUnscaled", 10, -5, false, 10, 10},
                      AddCase{"Spending", -400, -1, false, -400, -400}),
    [](const auto& info) { return info.param.name; });

TEST_F(GameFixture, AmountsPassThroughThirtyTwoBitFloats) {
  Build();
  // A 32-bit float holds every whole number only up to 16777216, so the balance gets one less than
  // asked, while the returned amount is the unrounded one.
  EXPECT_EQ(wallet->AddCurrency(16777217, -1), 16777217);
  EXPECT_EQ(wallet->currency, 16777216);
}

TEST_F(GameFixture, BalanceSaturatesAtTheThirtyTwoBitLimits) {
  prefs->SetInt("shopcurrency", 2147483000);
  Build();
  // 2147483000 + 1000000 is 2148483000, past the largest int, so the balance must stop at
  // 2147483647 instead of wrapping to a negative amount.
  wallet->AddCurrency(1000000, -1);
  EXPECT_EQ(wallet->currency, 2147483647);
  wallet->currency = -2147483000;
  wallet->AddCurrency(-1000000, 6);
  EXPECT_EQ(wallet->currency, -2147483647 - 1);
  EXPECT_EQ(wallet->currencyLabel->Text(), "-2147483648");
}

TEST_F(GameFixture, CustomStartingAmountIsGrantedOnceOnAnEmptyStore) {
  Build(3, [&] {
    wallet->useCustomCurrency = true;
    wallet->currency = 300;
  });
  EXPECT_EQ(wallet->currency, 300);
  EXPECT_EQ(prefs->GetInt("shopcurrency"), 300);
  // Spending the 300 leaves a stored 0, which the second build must tell apart from an empty
  // store, or the amount would be granted again.
  wallet->AddCurrency(-300, -1);
  Build(3, [&] {
    wallet->useCustomCurrency = true;
    wallet->currency = 300;
  });
  EXPECT_EQ(wallet->currency, 0);
}

TEST_F(GameFixture, DebugReplacesAZeroBalanceOnEveryStartAndBlocksTheGrant) {
  for (int start = 0; start < 2; ++start) {
    Build(3, [&] {
      wallet->debug = true;
      wallet->useCustomCurrency = true;
      wallet->currency = 300;
    });
    EXPECT_EQ(wallet->currency, 100000) << start;
    EXPECT_EQ(wallet->currencyLabel->Text(), "100000");
    // Gives the second start a stored zero; the first one ran on an empty store.
    prefs->SetInt("shopcurrency", 0);
  }
}

TEST_F(GameFixture, CanBuyWhenTheBalanceCoversThePrice) {
  prefs->SetInt("shopcurrency", 70);
  Build();
  EXPECT_TRUE(wallet->CanBuy(70));
  EXPECT_FALSE(wallet->CanBuy(71));
}

TEST_F(GameFixture, ShopAndControllerKeepOneBalance) {
  prefs->SetInt("shopcurrency", 500);
  ShopController* shop = nullptr;
  Build(3, [&] {
    SceneObject& o = scene->CreateObject("Shop");
    shop = &o.AddComponent<ShopController>();
    shop->currencyLabel = &Label("Value", &o);
  });
  EXPECT_EQ(shop->currency, 500);
  EXPECT_EQ(shop->currencyLabel->Text(), "500");
  // Each side must see the other's change: 500 - 200 = 300 in the wallet, then 300 + 50 = 350 in
  // the shop.
  shop->AddCurrency(-200);
  EXPECT_EQ(wallet->currency, 300);
  wallet->AddCurrency(50, -1);
  EXPECT_EQ(shop->currency, 350);
  EXPECT_EQ(shop->currencyLabel->Text(), "350");
  EXPECT_EQ(prefs->GetInt("shopcurrency"), 350);
  EXPECT_TRUE(shop->CanBuy(350));
}

}  // namespace
}  // namespace seeker::testing
