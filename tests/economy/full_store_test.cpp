// A store that cannot take a player's action (the disk is full): the action is stored
// whole or not at all, and the player sees that it failed: the coins stay, nothing is
// given, the deny sound plays and the log says why.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/kernel/log.h"
#include "core/kernel/stored_moment.h"
#include "economy_fixture.h"
#include "host/preferences.h"

namespace seeker::testing {
namespace {

class FullStore : public EconomyFixture {
 protected:
  // Fills the store to its last byte: the next write that needs room fails.
  void FillTheStore() {
    auto& store = static_cast<SqlitePreferences&>(*prefs);
    store.SetMaxPageCount(1);  // no more pages than it has now
    // Large rows first, then the smallest, until not even those fit.
    for (std::size_t size : {std::size_t{64}, std::size_t{1}}) {
      for (int i = 0; i < 10000; ++i) {
        const std::string key = "p" + std::to_string(size) + "_" + std::to_string(i);
        prefs->SetString(key, std::string(size, 'p'));
        if (!prefs->HasKey(key)) break;
      }
    }
    Log::TakeCaptured();
  }
  // Moves the game to a store on disk that another program then holds, as BEGIN
  // EXCLUSIVE in the sqlite3 shell does: no write can be made until it lets go.
  void UseAFileStore() {
    dir_ = std::filesystem::temp_directory_path() / ("seeker_held_store_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "preferences.sqlite3").string();
    prefs = SqlitePreferences::Open(path_);
    host.Provide<IPreferences>(prefs.get());
  }
  void HoldTheStore() {
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other_), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    Log::TakeCaptured();
  }
  void TearDown() override {
    if (other_) {
      sqlite3_exec(other_, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_close(other_);
    }
    EconomyFixture::TearDown();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  std::string path_;
  sqlite3* other_ = nullptr;

  std::vector<std::string> Errors() {
    std::vector<std::string> out;
    for (const LogLine& line : Log::TakeCaptured())
      if (line.level == LogLevel::Error) out.push_back(line.text);
    return out;
  }
  void ExpectTold(const char* what) {
    const std::vector<std::string> errors = Errors();
    ASSERT_FALSE(errors.empty());
    bool found = false;
    for (const std::string& e : errors) found = found || e.find(what) != std::string::npos;
    EXPECT_TRUE(found) << what << "\n" << errors.back();
  }
};

TEST_F(FullStore, AShopPurchaseKeepsTheCoinsGivesNothingAndPlaysTheDenySound) {
  prefs->SetInt("shopcurrency", 300);
  Begin();
  SceneObject& o = Object("Shop");
  ShopController& shop = o.AddComponent<ShopController>();
  shop.dialogUI = &Object("Dialog", &o, false);
  shop.successSound = &success;
  shop.denySound = &deny;
  SceneObject& potionObject = Object("Potion", &o);
  ShopItem& potion = potionObject.AddComponent<ShopItem>();
  potion.itemIndex = 4;
  potion.price = 100;
  potion.maxQuantity = 3;
  potion.quantityLabel = &Label("Quantity", &potionObject);
  ShopListItem& entry = Object("Entry", &o).AddComponent<ShopListItem>();
  entry.lockOnStart = true;
  potion.unlockableItem = &entry;
  End();
  Frames(1);
  FillTheStore();

  potion.ShowDialog();
  shop.DialogYes();

  EXPECT_EQ(shop.currency, 300);
  EXPECT_EQ(Stored("shopcurrency"), 300);
  EXPECT_EQ(potion.currentQuantity, 0);
  EXPECT_EQ(Stored("shopitem_4_quantity"), -99);
  EXPECT_FALSE(entry.available);
  EXPECT_NE(Stored("shoplistitem_4"), 1);
  EXPECT_EQ(Played(deny), 1);
  EXPECT_EQ(Played(success), 0);
  ExpectTold("the purchase could not be stored");
}

// Paying and unlocking only rewrite keys the store holds, which a full store still takes:
// here another program holds the store (as BEGIN EXCLUSIVE in the sqlite3 shell does).
TEST_F(FullStore, ALockPurchaseWhileAnotherProgramHoldsTheStoreKeepsTheCoinsAndTheLock) {
  UseAFileStore();
  prefs->SetInt("shopcurrency", 5000);
  Begin();
  Controller();
  LockItem& chest = Lock(List("List"), TypeOfLock::Shop, false, "Chest");
  End();
  Frames(1);
  ASSERT_LE(chest.price, 5000);
  HoldTheStore();

  chest.ShowLockDialog();
  rvc->ShopLockDialogYes();

  EXPECT_EQ(rvc->currency, 5000);
  EXPECT_EQ(Stored("shopcurrency"), 5000);
  EXPECT_FALSE(chest.available);
  EXPECT_NE(Stored(chest.Key()), 1);
  EXPECT_EQ(Played(deny), 1);
  EXPECT_EQ(Played(success), 0);
  ExpectTold("the purchase could not be stored");
}

TEST_F(FullStore, AFreeRewardWhileAnotherProgramHoldsTheStoreIsNotPaidAndStaysAvailable) {
  UseAFileStore();
  prefs->SetInt("shopcurrency", 0);
  const std::string collected = EncodeStoredMoment(clock.UtcNowTicks() - 10 * 24 * 3600 * kTicksPerSecond);
  prefs->SetString("timebaseditem_0", collected);
  Begin();
  Controller().noLockItems = true;
  TimeBasedItem& gift = Timed(0, TypeOfReward::Free, "Gift");
  End();
  Frames(1);
  ASSERT_TRUE(gift.available);
  HoldTheStore();

  gift.ShowUserDialog();
  rvc->RewardDialogYes();

  EXPECT_EQ(rvc->currency, 0);
  EXPECT_EQ(Stored("shopcurrency"), 0);
  EXPECT_TRUE(gift.available);
  EXPECT_EQ(prefs->GetString("timebaseditem_0"), collected);
  EXPECT_EQ(Played(deny), 1);
  EXPECT_EQ(Played(success), 0);
  ExpectTold("the reward could not be stored");
}

}  // namespace
}  // namespace seeker::testing
