// A purchase and an unlock are stored before they return: a process killed
// right after them loses neither the item nor the currency change.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "economy_fixture.h"

namespace seeker::testing {
namespace {

class PurchaseCrash : public EconomyFixture {};

TEST_F(PurchaseCrash, AKillRightAfterThePurchaseReturnsLosesNothing) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("seeker_crash_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "preferences.sqlite3").string();
  prefs = SqlitePreferences::Open(path);
  // The host has to be pointed at the new store, since assigning prefs let go of the old one.
  host.Provide<IPreferences>(prefs.get());
  prefs->SetInt("shopcurrency", 5000);

  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);
    Begin();
    Controller().autogenerateShopPrices = true;
    LockItem& chest = Lock(List("List"), TypeOfLock::Shop, false, "Chest");
    SceneObject& o = Object("Shop");
    ShopController& shop = o.AddComponent<ShopController>();
    ShopItem& potion = Object("Potion", &o).AddComponent<ShopItem>();
    potion.itemIndex = 1;
    potion.price = 300;
    End();
    Frames(1);
    potion.ShowDialog();
    shop.DialogYes();
    // The shop has taken 300 by now, so the lock must be paid from the 4700 left; starting from
    // 5000 again would end at 2500, not 2200.
    chest.ShowLockDialog();
    rvc->ShopLockDialogYes();
    const char done = 'x';
    // The byte is sent only after both purchases have returned. The child then just waits, so no
    // normal exit can save anything late.
    if (::write(pipeFds[1], &done, 1) != 1) ::_exit(3);
    while (true) ::pause();
  }
  ::close(pipeFds[1]);
  char got = 0;
  // The parent's write end is closed, so a child that dies early makes this read return 0 instead
  // of blocking forever.
  ASSERT_EQ(::read(pipeFds[0], &got, 1), 1);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  ::close(pipeFds[0]);

  // Drops the parent's connection first, so that a new one reads the values below.
  prefs.reset();
  auto reopened = SqlitePreferences::Open(path);
  EXPECT_EQ(reopened->GetInt("shopitem_1_quantity", -1), 1);
  EXPECT_EQ(reopened->GetInt("lockitem_2", -1), 1);
  // 5000 - 300 for the potion - 2500 for the chest.
  EXPECT_EQ(reopened->GetInt("shopcurrency", -1), 2200);
  reopened.reset();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace seeker::testing
