/*
 * Checks locks, rewards and prices from start-up to the end of a video or a purchase. A typical
 * case builds its scene between Begin() and End(), acts through a dialog, ends a video through the
 * fake provider or confirms a payment, and compares fields in memory with stored keys. Much turns
 * on shared state: the controller's current lock item and the unlock subscription on the facade's
 * static list. Opening, closing or disabling something changes that state, and with it what the
 * next video unlocks.
 */
#include <gtest/gtest.h>

#include "core/kernel/stored_moment.h"
#include "economy_fixture.h"

namespace seeker::testing {
namespace {

using Economy = EconomyFixture;

// Start-up replaces the configured 123 by a quarter of the video reward, 2000 / 4 = 500. B and C
// get the indices 3 and 4, which the store marks as open, so the video reward grows to 2000 + 2 x
// 500 = 3000. A is a simple lock and is therefore missing from the two shop items.
TEST_F(Economy, StartUpHalvesNothingAndGrowsTheVideoRewardWithUnlockedShopLocks) {
  prefs->SetInt("lockitem_3", 1);
  prefs->SetInt("lockitem_4", 1);
  Begin();
  Controller().freeRewardAmount = 123;
  ListOfList& list = List("List");
  Lock(list, TypeOfLock::Simple, false, "A");
  Lock(list, TypeOfLock::Shop, false, "B");
  Lock(list, TypeOfLock::Shop, false, "C");
  End();
  EXPECT_EQ(rvc->freeRewardAmount, 500);
  EXPECT_EQ(rvc->ShopItems().size(), 2u);
  EXPECT_EQ(rvc->videoRewardAmount, 3000);
  EXPECT_EQ(rvc->rewardAmountLabel->Text(), "+3000");
}

struct StepCase {
  int video;
  int perUnlock;
};
class VideoRewardStep : public Economy, public ::testing::WithParamInterface<StepCase> {};

// The two rewards round differently. A quarter of 1001 is 250: the free reward keeps 250, while
// the step added for an open shop lock drops to 200. Both come from the starting amount, not from
// the grown one.
TEST_P(VideoRewardStep, IsAQuarterRoundedDownToTheUnit) {
  prefs->SetInt("lockitem_2", 1);
  Begin();
  Controller().videoRewardAmount = GetParam().video;
  Lock(List("List"), TypeOfLock::Shop, false, "A");
  End();
  EXPECT_EQ(rvc->videoRewardAmount, GetParam().video + GetParam().perUnlock);
  EXPECT_EQ(rvc->freeRewardAmount, GetParam().video / 4);
}

// The unit is not the same throughout: 1000 / 4 = 250 becomes 200 and 150 / 4 = 37 becomes 0, in
// hundreds, but 90 / 4 = 22 becomes 20, in tens.
INSTANTIATE_TEST_SUITE_P(Amounts, VideoRewardStep,
                         ::testing::Values(StepCase{2000, 500}, StepCase{1000, 200}, StepCase{150, 0},
                                           StepCase{90, 20}, StepCase{1001, 200}));

// An index is ten per list plus a step inside the list. Three entries are fewer than the seven
// multipliers and take the steps 2 to 4; seven entries fill the table and take 1 to 7, so the
// second list runs from 11 to 17. The index is part of the store key, so a list that grows to fill
// the table moves its items to other keys.
TEST_F(Economy, ListsAreNumberedInBlocksOfTenAndShopPricesGenerated) {
  Begin();
  Controller().autogenerateShopPrices = true;
  ListOfList& first = List("First");
  LockItem& a = Lock(first, TypeOfLock::Simple, false, "A");
  LockItem& b = Lock(first, TypeOfLock::Shop, false, "B");
  LockItem& c = Lock(first, TypeOfLock::Shop, false, "C");
  ListOfList& second = List("Second");
  LockItem* last = nullptr;
  for (int i = 0; i < 7; ++i) last = &Lock(second, TypeOfLock::Simple, false, "S" + std::to_string(i));
  End();
  EXPECT_EQ(a.itemIndex, 2);
  EXPECT_EQ(b.itemIndex, 3);
  EXPECT_EQ(c.itemIndex, 4);
  EXPECT_EQ(b.price, 3000);
  EXPECT_EQ(c.price, 4750);
  EXPECT_EQ(first.listItems[2]->price, 4750);
  EXPECT_FLOAT_EQ(first.listItems[1]->multiplier, 1.25f);
  // Seven entries with seven multipliers start at 1 + 10.
  EXPECT_EQ(second.listItems[0]->lockItem->itemIndex, 11);
  EXPECT_EQ(last->itemIndex, 17);
  // Applied from the second initialisation on: stored locked.
  EXPECT_EQ(Stored("lockitem_2"), 0);
  EXPECT_TRUE(a.IsInitialized());
  EXPECT_TRUE(a.localLockUI->ActiveSelf());
}

TEST_F(Economy, MoreEntriesThanMultipliersLogsOnePerExtraEntry) {
  Begin();
  Controller().itemsRewardMultiplier = {1, 2};
  ListOfList& list = List("List");
  for (int i = 0; i < 4; ++i) Lock(list, TypeOfLock::Simple, false, "L" + std::to_string(i));
  End();
  int lines = 0;
  for (const auto& l : Log::Captured())
    if (l.text == "LockItems array length more than ItemsRewardMultiplier array length!! LockItems array #0") ++lines;
  EXPECT_EQ(lines, 2);
}

// With noLockItems set, start-up passes over the registered list: the item keeps index 0, no shop
// item is collected and the reward does not change.
TEST_F(Economy, NoLockItemsKeepsTheConfiguredVideoReward) {
  Begin();
  Controller().noLockItems = true;
  rvc->videoRewardAmount = 777;
  LockItem& a = Lock(List("List"), TypeOfLock::Shop, false, "A");
  End();
  EXPECT_EQ(rvc->videoRewardAmount, 777);
  EXPECT_TRUE(rvc->ShopItems().empty());
  EXPECT_EQ(a.itemIndex, 0);
}

TEST_F(Economy, SimpleLockOpensWhenTheVideoIsWatchedAndStaysLockedWhenItIsClosedEarly) {
  Begin();
  Controller();
  LockItem& item = Lock(List("List"), TypeOfLock::Simple, false, "Door");
  End();
  Frames(1);
  item.ShowLockDialog();
  EXPECT_TRUE(rvc->simpleLockDialogUI->ActiveSelf());
  rvc->SimpleLockDialogYes();
  ASSERT_EQ(ads->rewardedShows, 1);
  // Closing early hides the dialog, plays the deny sound and leaves 0 in the store, so the same
  // item can be tried again below.
  ads->CloseEarly();
  EXPECT_FALSE(item.available);
  EXPECT_EQ(Stored("lockitem_2"), 0);
  EXPECT_FALSE(rvc->simpleLockDialogUI->ActiveSelf());
  EXPECT_EQ(Played(deny), 1);

  item.ShowLockDialog();
  rvc->SimpleLockDialogYes();
  ads->WatchToEnd();
  EXPECT_TRUE(item.available);
  EXPECT_EQ(Stored("lockitem_2"), 1);
  EXPECT_FALSE(item.localLockUI->ActiveSelf());
  EXPECT_EQ(Played(success), 0);  // the controller's own handlers served the first video only
  EXPECT_EQ(Played(deny), 3);
}

TEST_F(Economy, TheVideoOfARewardDialogNeverUnlocksTheCurrentLockItem) {
  Begin();
  Controller();
  LockItem& item = Lock(List("List"), TypeOfLock::Simple, false, "Door");
  End();
  item.ShowLockDialog();
  // The reward dialog, opened last, takes over the video: afterwards no item is current and the
  // door stays shut.
  rvc->ShowRewardDialog(TypeOfReward::Video);
  rvc->RewardDialogYes();
  ads->WatchToEnd();
  EXPECT_FALSE(item.available);
  EXPECT_FALSE(rvc->currentLockItem);
}

// Only the item whose dialog is open when the video is watched opens: a dialog opened
// over another, or opened twice and closed, leaves nothing else to be unlocked.
TEST_F(Economy, OneVideoUnlocksOnlyTheItemWhoseDialogIsOpen) {
  Begin();
  Controller();
  ListOfList& list = List("List");
  LockItem& first = Lock(list, TypeOfLock::Simple, false, "First");
  LockItem& second = Lock(list, TypeOfLock::Simple, false, "Second");
  End();
  // First has index 2 and Second index 3. The second dialog must displace the first item's unlock,
  // or one video would open both.
  first.ShowLockDialog();
  second.ShowLockDialog();
  rvc->SimpleLockDialogYes();
  ads->WatchToEnd();
  EXPECT_TRUE(second.available);
  EXPECT_FALSE(first.available) << "one video, one item";
  EXPECT_EQ(Stored("lockitem_2"), 0);
  EXPECT_EQ(Stored("lockitem_3"), 1);

  // Opening twice must not leave two subscriptions, of which one close would remove only one. The
  // reward video below would reveal a leftover by opening the first item.
  first.ShowLockDialog();
  first.ShowLockDialog();
  rvc->CloseSimpleLockDialog();
  EXPECT_FALSE(rvc->currentLockItem);
  rvc->ShowRewardDialog(TypeOfReward::Video);
  rvc->RewardDialogYes();
  ads->WatchToEnd();
  EXPECT_FALSE(first.available) << "a closed dialog leaves nothing subscribed";
  EXPECT_EQ(Stored("lockitem_2"), 0);
}

// A global lock becomes current at start-up, so its overlay and price are up before a dialog is
// opened.
TEST_F(Economy, ShopLockIsBoughtWithTheExactPriceAndRefusedWithLess) {
  prefs->SetInt("shopcurrency", 2999);
  Begin();
  Controller().autogenerateShopPrices = true;
  LockItem& item = Lock(List("List"), TypeOfLock::Shop, true, "Chest");
  End();
  EXPECT_EQ(item.price, 3000 - 500);  // step 2: 1 x 2 x 1000 + 500
  ASSERT_EQ(rvc->currentLockItem.Get(), &item);
  EXPECT_TRUE(rvc->shopLockUI->ActiveSelf());
  EXPECT_EQ(rvc->buyPriceLabel->Text(), "-2500");
  // The store says 0 while the field says 2499 and later 2500: the purchase goes by the currency
  // in memory.
  prefs->SetInt("shopcurrency", 0);
  rvc->currency = 2499;
  rvc->ShowShopLockDialog();
  rvc->ShopLockDialogYes();
  EXPECT_EQ(Played(deny), 1);
  EXPECT_TRUE(rvc->shopLockDialogUI->ActiveSelf());
  EXPECT_FALSE(item.available);
  rvc->currency = 2500;
  rvc->ShopLockDialogYes();
  EXPECT_TRUE(item.available);
  EXPECT_EQ(rvc->currency, 0);
  EXPECT_EQ(Stored("shopcurrency"), 0);
  EXPECT_EQ(Stored("lockitem_2"), 1);
  EXPECT_FALSE(rvc->shopLockUI->ActiveSelf());
  EXPECT_FALSE(rvc->shopLockDialogUI->ActiveSelf());
  EXPECT_EQ(rvc->videoRewardAmount, 2500);
  EXPECT_EQ(Played(success), 1);
  // Open already: never paid for twice.
  rvc->currency = 5000;
  item.ShowLockDialog();
  rvc->ShopLockDialogYes();
  EXPECT_EQ(rvc->currency, 5000);
}

TEST_F(Economy, ShopLockDialogYesWithoutACurrentItemIsRefused) {
  Begin();
  Controller();
  End();
  // Ample currency, so a lack of coins cannot be the reason for the refusal.
  rvc->currency = 100000;
  rvc->ShopLockDialogYes();
  EXPECT_EQ(rvc->currency, 100000);
  EXPECT_EQ(Played(deny), 1);
}

TEST_F(Economy, LockOnStartOffUnlocksAndRaisesEachTime) {
  Begin();
  Controller();
  LockItem& item = Lock(List("List"), TypeOfLock::Simple, false, "Open");
  item.lockOnStart = false;
  End();
  // End() has already initialised the item once; subscribing afterwards makes the count cover only
  // the call below.
  int raised = 0;
  LockItem::OnLockItemUnlock.Subscribe(Callback::FromFunction([&] { ++raised; }));
  item.InitLockItem();
  EXPECT_EQ(Stored("lockitem_2"), 1);
  EXPECT_EQ(raised, 1);
  prefs->SetInt("lockitem_2", 2);  // any value but 1 is locked
  item.lockOnStart = true;
  item.InitLockItem();
  EXPECT_FALSE(item.available);
  EXPECT_EQ(Stored("lockitem_2"), 0);
}

TEST_F(Economy, DisablingAnyLockItemClearsTheCurrentOne) {
  Begin();
  Controller();
  ListOfList& list = List("List");
  LockItem& global = Lock(list, TypeOfLock::Simple, true, "Global");
  LockItem& other = Lock(list, TypeOfLock::Simple, false, "Other");
  End();
  ASSERT_EQ(rvc->currentLockItem.Get(), &global);
  // The disabled item is not the current one, yet the current one is cleared.
  other.Owner().SetActive(false);
  EXPECT_FALSE(rvc->currentLockItem);
  // ShowLockDialog on a current global item only clears it.
  global.InitLockItem();
  global.ShowLockDialog();
  EXPECT_FALSE(rvc->currentLockItem);
}

// A global item made current gives way only to a local item's dialog: a second global
// item initialised while the first is current clears it, and neither is current then.
TEST_F(Economy, TwoGlobalItemsAtStartLeaveNeitherCurrentAndNothingForAVideoToUnlock) {
  Begin();
  Controller();
  ListOfList& list = List("List");
  LockItem& first = Lock(list, TypeOfLock::Simple, true, "First");
  LockItem& second = Lock(list, TypeOfLock::Simple, true, "Second");
  End();
  EXPECT_FALSE(rvc->currentLockItem);
  const std::size_t before = AdsManager::OnRewardedVideoShown.Count();
  // Removing a callback that is not on the list changes nothing, so an equal count afterwards
  // shows that neither Unlock was subscribed.
  AdsManager::OnRewardedVideoShown.Unsubscribe(Callback::Bind<&LockItem::Unlock>(&first));
  AdsManager::OnRewardedVideoShown.Unsubscribe(Callback::Bind<&LockItem::Unlock>(&second));
  EXPECT_EQ(AdsManager::OnRewardedVideoShown.Count(), before) << "no unlock on the reward list";
  AdsManager::ShowRewarded();
  ads->WatchToEnd();
  EXPECT_FALSE(first.available);
  EXPECT_FALSE(second.available);
  EXPECT_EQ(Stored("lockitem_2"), 0);
  EXPECT_EQ(Stored("lockitem_3"), 0);
}

// A free reward confirmed while a lock item is current leaves it current, though no
// longer subscribed: the next video does not unlock it.
TEST_F(Economy, AFreeRewardKeepsTheCurrentLockItemWithoutItsSubscription) {
  // Collected two hours ago by the test clock, and stored before the batch so that the gift finds
  // it at start-up and is available after one frame.
  prefs->SetString("timebaseditem_0", EncodeStoredMoment(clock.UtcNowTicks() - 7200 * kTicksPerSecond));
  Begin();
  Controller();
  LockItem& door = Lock(List("List"), TypeOfLock::Simple, false, "Door");
  TimeBasedItem& gift = Timed(0, TypeOfReward::Free, "Gift");
  End();
  Frames(1);
  ASSERT_TRUE(gift.available);
  door.ShowLockDialog();
  gift.ShowUserDialog();
  rvc->RewardDialogYes();
  EXPECT_EQ(rvc->currency, 500);
  EXPECT_EQ(rvc->currentLockItem.Get(), &door);
  // This video starts without a lock dialog, so only a leftover subscription could open the door.
  rvc->ShowVideoBanner();
  ads->WatchToEnd();
  EXPECT_FALSE(door.available);
}

// An item already open is not sold again, whichever way its purchase is asked for.
TEST_F(Economy, AnOpenShopLockIsNotSoldAgain) {
  Begin();
  Controller();
  LockItem& chest = Lock(List("List"), TypeOfLock::Shop, false, "Chest");
  End();
  rvc->currency = 1000;
  chest.ShowLockDialog();
  rvc->ShopLockDialogYes();
  ASSERT_TRUE(chest.available);
  // Prices are not generated here, so the chest costs its preset 100 and 1000 becomes 900.
  EXPECT_EQ(rvc->currency, 900);
  chest.ShowLockDialog();
  rvc->ShopLockDialogYes();
  chest.Buy();
  EXPECT_EQ(rvc->currency, 900);
  EXPECT_EQ(Stored("shopcurrency"), 900);
}

TEST_F(Economy, ControllerDisabledLeavesBothFacadeListsForGood) {
  Begin();
  Controller();
  End();
  // The count takes in other subscribers too, so differences are compared: disabling removes the
  // controller's four, and enabling does not add them back.
  const std::size_t own = AdsManager::OnRewardedVideoShown.Count();
  rvc->SetEnabled(false);
  EXPECT_EQ(AdsManager::OnRewardedVideoShown.Count(), own - 4);
  rvc->SetEnabled(true);
  EXPECT_EQ(AdsManager::OnRewardedVideoShown.Count(), own - 4);
}

TEST_F(Economy, MultiplierLabelShowsTheGeneralFormAndStaysPastTheTable) {
  Begin();
  Controller();
  ListOfList& list = List("List");
  Lock(list, TypeOfLock::Simple, false, "A");
  LockItem& b = Lock(list, TypeOfLock::Simple, false, "B");
  End();
  b.ShowLockDialog();  // index 3: the table's element 2
  EXPECT_EQ(rvc->multiplierLabel->Text(), "1.25");
  EXPECT_TRUE(rvc->multiplierLabel->Owner().Parent()->ActiveSelf());
  rvc->CloseSimpleLockDialog();
  // Moves the index past the multiplier table. The label is then left alone, so 1.25 is the old
  // text and not a new value.
  b.itemIndex = 40;
  b.ShowLockDialog();
  EXPECT_EQ(rvc->multiplierLabel->Text(), "1.25");
}

TEST_F(Economy, ShowVideoBannerWithoutAFacadeOnlyLogs) {
  // Begin() would create the facade, and End() would start a provider that was never made, so the
  // batch is opened on the scene itself.
  scene->BeginBatch();
  Controller();
  scene->EndBatch();
  rvc->ShowVideoBanner();
  bool logged = false;
  for (const auto& l : Log::Captured()) logged |= l.text == "Video Show";
  EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace seeker::testing

namespace seeker::testing {
namespace {

// The global lock is current from start-up, and the local dialog takes its place for one video.
// Once the reward has opened the local item, the global one takes the place back.
TEST_F(EconomyFixture, ALocalItemOpenedWhileAGlobalOneIsCurrentBecomesCurrentAndIsUnlockedByTheVideo) {
  Begin();
  Controller();
  ListOfList& list = List("List");
  LockItem& global = Lock(list, TypeOfLock::Shop, true, "Global");
  LockItem& local = Lock(list, TypeOfLock::Simple, false, "Local");
  End();
  ASSERT_EQ(rvc->currentLockItem.Get(), &global);
  local.ShowLockDialog();
  EXPECT_EQ(rvc->currentLockItem.Get(), &local);
  rvc->SimpleLockDialogYes();
  ads->WatchToEnd();
  EXPECT_TRUE(local.available);
  // The global item reloads its state after the reward and is current again.
  EXPECT_EQ(rvc->currentLockItem.Get(), &global);
}

}  // namespace
}  // namespace seeker::testing

namespace seeker::testing {
namespace {

TEST_F(EconomyFixture, TheLoadEventIsRaisedBeforeTheFirstFrameAndVideosOffSwitchTheControllerOff) {
  int raised = 0;
  RewardedVideoController::OnRewardedVideoControllerLoad.Subscribe(Callback::FromFunction([&] { ++raised; }));
  Begin();
  // Has to be set between Begin(), which makes the facade, and End(), which runs the start-up that
  // reads it.
  facade->useRewardBasedVideo = false;
  Controller().noLockItems = true;
  End();
  EXPECT_FALSE(rvc->Owner().ActiveSelf());
  // The rest of the start-up still ran.
  EXPECT_EQ(rvc->freeRewardAmount, 500);
  // End() left the controller's object switched off. Made active again, it has raised the load
  // event once in all, and the second frame adds no other.
  rvc->Owner().SetActive(true);
  Frames(1);
  EXPECT_EQ(raised, 1);
  Frames(1);
  EXPECT_EQ(raised, 1);
}

}  // namespace
}  // namespace seeker::testing
