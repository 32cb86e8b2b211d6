#include <gtest/gtest.h>

#include "core/kernel/stored_moment.h"
#include "economy_fixture.h"

namespace seeker::testing {
namespace {

class TimeBased : public EconomyFixture {
 protected:
  void Build() {
    Begin();
    Controller().noLockItems = true;
    free = &Timed(0, TypeOfReward::Free, "Gift");
    video = &Timed(1, TypeOfReward::Video, "Film");
    End();
    Frames(1);
  }
  void Restart() {
    scene = std::make_unique<Scene>(host, 1);
    ProgramState::Reset();
    facade = nullptr;
    adsStarted = false;
    rvc = nullptr;
    Build();
  }
  TimeBasedItem* free = nullptr;
  TimeBasedItem* video = nullptr;
};

TEST_F(TimeBased, FreeRewardIsPaidOnceAndRenewsAnHourLaterAcrossARestart) {
  Build();
  // No stored moment: the timer starts now and waits a full period.
  EXPECT_FALSE(free->available);
  EXPECT_EQ(free->timerLabel->Text(), "60m:00s");
  clock.Advance(kTicksPerSecond * 9 / 10);
  Frames(1);
  EXPECT_EQ(free->timerLabel->Text(), "59m:59s");
  clock.Advance(3600 * kTicksPerSecond);
  Frames(1);
  ASSERT_TRUE(free->available);
  EXPECT_EQ(free->timerLabel->Text(), "FREE!");
  EXPECT_TRUE(free->availableEffect->ActiveSelf());
  free->ShowUserDialog();
  EXPECT_EQ(rvc->rewardAmountLabel->Text(), "+500");
  rvc->RewardDialogYes();
  EXPECT_EQ(rvc->currency, 500);
  EXPECT_EQ(Stored("shopcurrency"), 500);
  EXPECT_FALSE(free->available);
  EXPECT_FALSE(rvc->rewardDialogUI->ActiveSelf());
  const std::string stored = prefs->GetString("timebaseditem_0");
  EXPECT_EQ(stored, EncodeStoredMoment(clock.UtcNowTicks() - static_cast<std::int64_t>(0.1 * kTicksPerSecond)));
  // Tapping again while waiting only plays the deny sound.
  free->ShowUserDialog();
  rvc->RewardDialogYes();
  EXPECT_EQ(rvc->currency, 500);

  clock.Advance(1800 * kTicksPerSecond);
  Restart();
  EXPECT_FALSE(free->available);
  clock.Advance(1800 * kTicksPerSecond);
  Restart();
  EXPECT_TRUE(free->available);  // "at least" the period
  EXPECT_EQ(rvc->currency, 500);
}

TEST_F(TimeBased, VideoRewardIsPaidOnceWhenWatchedAndNotAtAllWhenClosedEarly) {
  prefs->SetString("timebaseditem_1", EncodeStoredMoment(clock.UtcNowTicks() - 3600 * kTicksPerSecond));
  Build();
  ASSERT_TRUE(video->available);
  EXPECT_FALSE(video->timerLabel->Owner().ActiveSelf());
  video->ShowUserDialog();
  EXPECT_EQ(rvc->rewardAmountLabel->Text(), "+2000");
  rvc->RewardDialogYes();
  ads->CloseEarly();
  EXPECT_EQ(rvc->currency, 0);
  EXPECT_TRUE(video->available);
  EXPECT_FALSE(rvc->rewardDialogUI->ActiveSelf());

  video->ShowUserDialog();
  rvc->RewardDialogYes();
  ads->WatchToEnd();
  EXPECT_EQ(rvc->currency, 2000);
  EXPECT_FALSE(video->available);
  EXPECT_TRUE(video->timerLabel->Owner().ActiveSelf());
  // A later video pays nothing for it.
  AdsManager::ShowRewarded();
  ads->WatchToEnd();
  EXPECT_EQ(rvc->currency, 2000);
}

TEST_F(TimeBased, TwoItemsTappedBeforeOneVideoArePaidForOnlyOnce) {
  const std::string past = EncodeStoredMoment(clock.UtcNowTicks() - 7200 * kTicksPerSecond);
  prefs->SetString("timebaseditem_0", past);
  prefs->SetString("timebaseditem_1", past);
  Build();
  free->rewardType = TypeOfReward::Video;
  free->ShowUserDialog();
  video->ShowUserDialog();
  rvc->RewardDialogYes();
  ads->WatchToEnd();
  EXPECT_EQ(rvc->currency, 2000);
  EXPECT_TRUE(free->available);
}

// Taps on the two video items, in order ('A' the first, 'B' the second): however often
// an item is tapped, one watched video pays only the item whose dialog is open last.
struct TapCase {
  const char* taps;
};
class TapsBeforeOneVideo : public TimeBased, public ::testing::WithParamInterface<TapCase> {};

TEST_P(TapsBeforeOneVideo, PayOnlyTheLastItemTappedAndOnlyOnce) {
  const std::string past = EncodeStoredMoment(clock.UtcNowTicks() - 7200 * kTicksPerSecond);
  prefs->SetString("timebaseditem_0", past);
  prefs->SetString("timebaseditem_1", past);
  Build();
  free->rewardType = TypeOfReward::Video;
  const std::string taps = GetParam().taps;
  for (char t : taps) (t == 'A' ? free : video)->ShowUserDialog();
  TimeBasedItem* last = taps.back() == 'A' ? free : video;
  TimeBasedItem* other = last == free ? video : free;
  EXPECT_EQ(rvc->CurrentTimeBasedItem(), last);
  rvc->RewardDialogYes();
  ads->WatchToEnd();
  EXPECT_EQ(rvc->currency, 2000);
  EXPECT_FALSE(last->available);
  EXPECT_TRUE(other->available);
  // Nothing of either item is left for a later video to pay.
  AdsManager::ShowRewarded();
  ads->WatchToEnd();
  EXPECT_EQ(rvc->currency, 2000);
}

INSTANTIATE_TEST_SUITE_P(Taps, TapsBeforeOneVideo,
                         ::testing::Values(TapCase{"A"}, TapCase{"AA"}, TapCase{"AB"}, TapCase{"AAB"},
                                           TapCase{"ABB"}, TapCase{"AABBA"}),
                         [](const auto& info) { return std::string(info.param.taps); });

TEST_F(TimeBased, AMomentStoredBeforeADaylightSavingChangeIsReadShiftedByIt) {
  ASSERT_TRUE(clock.SetZone("Europe/Berlin"));
  clock.SetLocal({2026, 3, 29, 1, 30, 0});
  prefs->SetString("timebaseditem_0", EncodeStoredMoment(clock.UtcNowTicks()));
  // Half an hour of real time later the local clock reads 03:00: an hour and a half on the wall.
  clock.Advance(1800 * kTicksPerSecond);
  Build();
  EXPECT_TRUE(free->available);
  EXPECT_NEAR(free->ElapsedSeconds(), 5400, 1);
}

class BadMoment : public TimeBased, public ::testing::WithParamInterface<const char*> {};

TEST_P(BadMoment, NeverHoldsTheRewardBack) {
  prefs->SetString("timebaseditem_0", GetParam());
  Build();
  EXPECT_TRUE(free->available);
  free->ShowUserDialog();
  rvc->RewardDialogYes();
  EXPECT_EQ(rvc->currency, 500);
  auto decoded = DecodeStoredMoment(prefs->GetString("timebaseditem_0"));
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(decoded->local);
}

INSTANTIATE_TEST_SUITE_P(Texts, BadMoment,
                         ::testing::Values("garbage", "", "12.5", "-1"));  // -1: local bit, ticks far past 9999

// An integer under the key read as "no value", and so as the moment of now, every start:
// the reward never came and the value was never rewritten.
TEST_F(TimeBased, AStoredValueOfTheWrongKindIsNoMomentAndIsRewrittenOnCollection) {
  prefs->SetInt("timebaseditem_0", 5);
  Build();
  EXPECT_TRUE(free->available);
  free->ShowUserDialog();
  rvc->RewardDialogYes();
  EXPECT_EQ(rvc->currency, 500);
  auto decoded = DecodeStoredMoment(prefs->GetString("timebaseditem_0"));
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(decoded->local);
}

// A moment ages ahead (collected while the clock was set far forward, then put right)
// waits one period from the start that finds it, not for ages, and not for nothing:
// a clock moved back and forth never pays twice in a period.
class MomentAhead : public TimeBased, public ::testing::WithParamInterface<std::int64_t> {};

TEST_P(MomentAhead, WaitsOnePeriodFromTheStartThatFindsIt) {
  const std::int64_t start = clock.UtcNowTicks();
  prefs->SetString("timebaseditem_0", EncodeStoredMoment(start + GetParam() * kTicksPerSecond));
  Build();
  EXPECT_FALSE(free->available);
  EXPECT_EQ(free->timeIndicator->FillAmount(), 0);
  EXPECT_EQ(free->timerLabel->Text(), "60m:00s");
  EXPECT_EQ(prefs->GetString("timebaseditem_0"), EncodeStoredMoment(start)) << "stored from the start";
  clock.Advance(1800 * kTicksPerSecond);
  Restart();
  EXPECT_FALSE(free->available) << "a restart waits for the same end";
  clock.Advance(1800 * kTicksPerSecond);
  Restart();
  ASSERT_TRUE(free->available);
  free->ShowUserDialog();
  rvc->RewardDialogYes();
  EXPECT_EQ(rvc->currency, 500);
}

// Seconds ahead of now: the period and a day and a second more; five thousand years.
INSTANTIATE_TEST_SUITE_P(SecondsAhead, MomentAhead,
                         ::testing::Values(std::int64_t{3600 + 86400 + 1}, std::int64_t{5000} * 31557600));

// A moment ahead of now by no more than the period and a day is a clock set back: the
// wait runs on to that moment plus the period, and the stored moment stays.
struct AheadCase {
  std::int64_t seconds;
  const char* countdown;
};
class ClockSetBack : public TimeBased, public ::testing::WithParamInterface<AheadCase> {};

TEST_P(ClockSetBack, WaitsForTheStoredMomentPlusThePeriod) {
  const std::string stored = EncodeStoredMoment(clock.UtcNowTicks() + GetParam().seconds * kTicksPerSecond);
  prefs->SetString("timebaseditem_0", stored);
  Build();
  EXPECT_FALSE(free->available);
  EXPECT_EQ(free->timerLabel->Text(), GetParam().countdown);
  EXPECT_EQ(prefs->GetString("timebaseditem_0"), stored);
}

INSTANTIATE_TEST_SUITE_P(SecondsAhead, ClockSetBack,
                         ::testing::Values(AheadCase{600, "1h:10m"}, AheadCase{3600 + 600, "2h:10m"},
                                           AheadCase{3600 + 86400, "26h:00m"}));

TEST_F(TimeBased, AClockSetBackWaitsUntilItPassesTheStoredMomentPlusThePeriod) {
  prefs->SetString("timebaseditem_0", EncodeStoredMoment(clock.UtcNowTicks() + 600 * kTicksPerSecond));
  Build();
  EXPECT_FALSE(free->available);
  EXPECT_EQ(free->timeIndicator->FillAmount(), 0);
  EXPECT_EQ(free->timerLabel->Text(), "1h:10m");
}

// Sees, before the first frame and after the items' own start, whether the first item
// is available: what a start-up screen reading it would see.
class StartProbe : public Component {
 public:
  static const ComponentType& StaticType() {
    static const ComponentType type = ComponentType::Builder<StartProbe>("StartProbe").Build();
    return type;
  }
  const ComponentType& GetType() const override { return StaticType(); }
  void OnBeforeFirstFrame() override { seen = item->available; }
  TimeBasedItem* item = nullptr;
  bool seen = false;
};

class AvailableAtStart : public TimeBased, public ::testing::WithParamInterface<std::int64_t> {};

TEST_P(AvailableAtStart, ExactlyWhenThePeriodHasPassed) {
  const std::int64_t agoTicks = GetParam();
  prefs->SetString("timebaseditem_0", EncodeStoredMoment(clock.UtcNowTicks() - agoTicks));
  Begin();
  Controller().noLockItems = true;
  free = &Timed(0, TypeOfReward::Free, "Gift");
  StartProbe& probe = Object("Probe").AddComponent<StartProbe>();
  probe.item = free;
  End();
  Frames(1);
  EXPECT_EQ(probe.seen, agoTicks >= 3600 * kTicksPerSecond);
}

INSTANTIATE_TEST_SUITE_P(TicksAgo, AvailableAtStart,
                         ::testing::Values(3600 * kTicksPerSecond - 1, 3600 * kTicksPerSecond,
                                           3600 * kTicksPerSecond + 1));

// ------------------------------------------------------------------ shop

class Shop : public EconomyFixture {
 protected:
  void Build(int storedQuantity = -100) {
    if (storedQuantity != -100) prefs->SetInt("shopitem_4_quantity", storedQuantity);
    Begin();
    SceneObject& o = Object("Shop");
    shop = &o.AddComponent<ShopController>();
    shop->shopUI = &Object("Screen", &o, false);
    shop->dialogUI = &Object("Dialog", &o, false);
    shop->lockUI = &Object("EntryLock", &o, false);
    shop->buyPriceLabel = &Label("BuyPrice", &o);
    shop->successSound = &success;
    shop->denySound = &deny;
    SceneObject& itemObject = Object("Potion", &o);
    item = &itemObject.AddComponent<ShopItem>();
    itemObject.AddComponent<Button>();
    item->itemIndex = 4;
    item->maxQuantity = 3;
    item->price = 100;
    item->quantityLabel = &Label("Quantity", &itemObject);
    item->priceLabel = &Label("Price", &itemObject);
    item->lockUI = &Object("Lock", &itemObject, false);
    entry = &Object("Entry", &o).AddComponent<ShopListItem>();
    entry->lockOnStart = true;
    item->unlockableItem = entry;
    End();
    Frames(1);
  }
  ShopController* shop = nullptr;
  ShopItem* item = nullptr;
  ShopListItem* entry = nullptr;
};

TEST_F(Shop, BuysToTheMaximumStockAndLocksThere) {
  prefs->SetInt("shopcurrency", 300);
  Build();
  EXPECT_TRUE(item->available);
  EXPECT_EQ(item->priceLabel->Text(), "100");
  EXPECT_EQ(entry->itemIndex, 4);
  EXPECT_FALSE(entry->available);
  for (int i = 0; i < 3; ++i) {
    item->ShowDialog();
    shop->DialogYes();
  }
  EXPECT_EQ(item->currentQuantity, 3);
  EXPECT_EQ(Stored("shopitem_4_quantity"), 3);
  EXPECT_EQ(shop->currency, 0);
  EXPECT_EQ(Stored("shopcurrency"), 0);
  EXPECT_FALSE(item->available);
  EXPECT_TRUE(item->lockUI->ActiveSelf());
  EXPECT_FALSE(item->buyButton->Interactable());
  EXPECT_EQ(item->quantityLabel->Text(), "3");
  // The first purchase unlocked the entry and stored it under the item's index.
  EXPECT_TRUE(entry->available);
  EXPECT_EQ(Stored("shoplistitem_4"), 1);
  EXPECT_EQ(Played(success), 3);
  // At the maximum: the dialog closes with the success sound, and nothing is bought.
  shop->currency = 1000;
  shop->DialogYes();
  EXPECT_EQ(item->currentQuantity, 3);
  EXPECT_EQ(shop->currency, 1000);
  EXPECT_EQ(Played(success), 4);
  // Using one leaves it unbuyable until it is next enabled.
  item->UseItem();
  EXPECT_EQ(Stored("shopitem_4_quantity"), 2);
  EXPECT_FALSE(item->available);
  item->Owner().SetActive(false);
  item->Owner().SetActive(true);
  EXPECT_TRUE(item->available);
}

// An item at its maximum that a button opens again still sells no more, and one used
// with none left stays at none.
TEST_F(Shop, NeverMoreThanTheMaximumNorLessThanNone) {
  prefs->SetInt("shopcurrency", 1000);
  Build();
  item->UseItem();
  EXPECT_EQ(item->currentQuantity, 0);
  EXPECT_EQ(Stored("shopitem_4_quantity"), -99) << "nothing to store";
  EXPECT_EQ(item->quantityLabel->Text(), "0");
  for (int i = 0; i < 3; ++i) item->Buy();
  ASSERT_EQ(item->currentQuantity, 3);
  item->Unlock();
  item->Buy();
  item->ShowDialog();
  shop->DialogYes();
  EXPECT_EQ(item->currentQuantity, 3);
  EXPECT_EQ(Stored("shopitem_4_quantity"), 3);
  EXPECT_EQ(shop->currency, 700);
  for (int i = 0; i < 4; ++i) item->UseItem();
  EXPECT_EQ(item->currentQuantity, 0);
  EXPECT_EQ(Stored("shopitem_4_quantity"), 0);
}

TEST_F(Shop, AShortBalanceIsRefusedWithTheDenySound) {
  prefs->SetInt("shopcurrency", 99);
  Build();
  item->ShowDialog();
  shop->DialogYes();
  EXPECT_EQ(Played(deny), 1);
  EXPECT_TRUE(shop->dialogUI->ActiveSelf());
  EXPECT_EQ(item->currentQuantity, 0);
  EXPECT_EQ(Stored("shopcurrency"), 99);
  shop->currency = 100;
  shop->DialogYes();
  EXPECT_EQ(shop->currency, 0);
  EXPECT_EQ(item->currentQuantity, 1);
}

TEST_F(Shop, StoredQuantitiesOutsideTheStockAreNotBuyable) {
  for (int stored : {-1, 3, 9}) {
    ProgramState::Reset();
    facade = nullptr;
    adsStarted = false;
    scene = std::make_unique<Scene>(host, 1);
    Build(stored);
    EXPECT_FALSE(item->available) << stored;
    EXPECT_TRUE(item->lockUI->ActiveSelf()) << stored;
    shop->currency = 1000;
    item->Buy();
    EXPECT_EQ(Stored("shopitem_4_quantity"), stored);
  }
}

TEST_F(Shop, DialogYesWithoutACurrentItemIsRefused) {
  prefs->SetInt("shopcurrency", 500);
  Build();
  shop->DialogYes();
  EXPECT_EQ(Played(deny), 1);
  EXPECT_EQ(shop->currency, 500);
}

TEST_F(Shop, ThePriceLabelIsRefreshedOnlyWhenTheItemChanges) {
  Build();
  item->ShowDialog();
  EXPECT_EQ(shop->buyPriceLabel->Text(), "100");
  item->price = 250;
  item->ShowDialog();
  EXPECT_EQ(shop->buyPriceLabel->Text(), "100");
}

TEST_F(Shop, TheShopAndTheControllerKeepOneBalance) {
  prefs->SetInt("shopcurrency", 1000);
  Begin();
  Controller().noLockItems = true;
  End();
  Build();
  item->ShowDialog();
  shop->DialogYes();
  EXPECT_EQ(rvc->currency, 900);
  rvc->AddCurrency(50, -1);
  EXPECT_EQ(shop->currency, 950);
  EXPECT_EQ(Stored("shopcurrency"), 950);
}

}  // namespace
}  // namespace seeker::testing
