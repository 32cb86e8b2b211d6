// The preferences store survives the game being killed at any moment: a child process
// writes preferences and acknowledges each write once the store has returned from it;
// the test kills it with SIGKILL at random moments, and after every kill each
// acknowledged write is there, the file passes SQLite's integrity check, and the game
// opens it as it is (nothing moved aside).
//
// The same kills land in the middle of player actions: a child plays the economy on the
// store (buys shop items, pays for locks, collects free rewards) and after every kill the
// store holds each acknowledged action whole, and the action under way either whole or not
// at all: coins, stock, entries, locks and reward moments agree with the acknowledged log.
//
// SEEKER_CRASH_KILLS sets how many kills of each child (`make fuzz` asks for many),
// SEEKER_CRASH_SEED the random moments.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <limits.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/kernel/clock.h"
#include "core/kernel/log.h"
#include "core/kernel/program_state.h"
#include "core/kernel/scene.h"
#include "core/kernel/stored_moment.h"
#include "economy/lock_item.h"
#include "economy/rewarded_video_controller.h"
#include "economy/shop_controller.h"
#include "economy/shop_item.h"
#include "economy/time_based_item.h"
#include "host/preferences.h"
#include "host/wall_clock.h"

namespace {

using namespace seeker;
namespace fs = std::filesystem;

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

// Write i: even ones an int, odd ones a string, and a key that every write overwrites.
std::string KeyOf(std::int64_t i) { return (i % 2 ? "s" : "n") + std::to_string(i); }
std::string TextOf(std::int64_t i) { return "value " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 7) * 10, '.'); }

[[noreturn]] void Writer(const std::string& path, std::int64_t first, int ackFd) {
  try {
    auto prefs = SqlitePreferences::Open(path);
    for (std::int64_t i = first;; ++i) {
      if (i % 2) prefs->SetString(KeyOf(i), TextOf(i));
      else prefs->SetInt(KeyOf(i), static_cast<std::int32_t>(i));
      prefs->SetInt("last", static_cast<std::int32_t>(i));
      if (::write(ackFd, &i, sizeof i) != sizeof i) ::_exit(3);
    }
  } catch (...) {
    ::_exit(4);
  }
}

struct Db {
  explicit Db(const std::string& path) { sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr); }
  ~Db() { sqlite3_close_v2(db); }
  std::vector<std::string> Column(const std::string& sql) const {
    sqlite3_stmt* stmt = nullptr;
    std::vector<std::string> out;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return {sqlite3_errmsg(db)};
    while (sqlite3_step(stmt) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return out;
  }
  std::string Text(const std::string& sql, const std::string& key = "") const {
    sqlite3_stmt* stmt = nullptr;
    std::string out = "(no row)";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return sqlite3_errmsg(db);
    if (!key.empty()) sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(stmt) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    return out;
  }
  sqlite3* db = nullptr;
};

TEST(PreferencesCrashSafety, EveryAcknowledgedWriteSurvivesSigkillAtRandomMoments) {
  const int kills = static_cast<int>(EnvNumber("SEEKER_CRASH_KILLS", 24));
  const std::uint64_t seed = EnvNumber("SEEKER_CRASH_SEED", 20261224);
  SCOPED_TRACE("SEEKER_CRASH_SEED=" + std::to_string(seed));
  std::mt19937_64 random(seed);
  // Some kills land while the store opens, most while it writes.
  std::uniform_int_distribution<int> delayUs(0, 30'000);
  std::bernoulli_distribution fromFirstWrite(0.75);

  const fs::path dir = fs::temp_directory_path() / ("crash_safety_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / "preferences.sqlite3").string();

  std::int64_t next = 0;  // the first write not yet acknowledged
  for (int kill = 0; kill < kills; ++kill) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      Log::SetSink(nullptr);
      Writer(path, next, fds[1]);
    }
    ::close(fds[1]);
    // A quarter of the kills count from the start, while the store may still be opening;
    // the others from the first acknowledged write, however long a loaded machine takes
    // to get there.
    const std::int64_t first = next;
    std::int64_t acked = 0;
    if (fromFirstWrite(random) && ::read(fds[0], &acked, sizeof acked) == sizeof acked) next = acked + 1;
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

    while (::read(fds[0], &acked, sizeof acked) == sizeof acked) next = acked + 1;
    ::close(fds[0]);

    Db db(path);
    ASSERT_EQ(db.Text("PRAGMA integrity_check"), "ok") << "after kill " << kill;
    for (std::int64_t i = first; i < next; ++i) {
      const std::string want = i % 2 ? TextOf(i) : std::to_string(i);
      ASSERT_EQ(db.Text("SELECT value FROM preferences WHERE key = ?1", KeyOf(i)), want)
          << "acknowledged write " << i << " lost at kill " << kill;
    }
    if (next > 0) {
      // The write after the last acknowledged one may have landed before its acknowledgement.
      const std::int64_t last = std::stoll(db.Text("SELECT value FROM preferences WHERE key = 'last'"));
      EXPECT_TRUE(last == next - 1 || last == next) << "last " << last << ", acknowledged " << next - 1;
    }
  }

  // The game opens the store as it is, with every acknowledged write.
  auto prefs = SqlitePreferences::Open(path);
  for (std::int64_t i = 0; i < next; ++i) {
    if (i % 2) ASSERT_EQ(prefs->GetString(KeyOf(i), "missing"), TextOf(i)) << i;
    else ASSERT_EQ(prefs->GetInt(KeyOf(i), -1), i) << i;
  }
  prefs.reset();
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_EQ(entry.path().string().find(".damaged"), std::string::npos) << entry.path();
  RecordProperty("kills", kills);
  RecordProperty("acknowledgedWrites", static_cast<int>(next));
  std::printf("%d kills, %lld acknowledged writes kept\n", kills, static_cast<long long>(next));
  EXPECT_GT(next, 0) << "no write was acknowledged before any kill: the test proved nothing";
  fs::remove_all(dir);
}

// ------------------------------------------------------------------ player actions

// The economy the child plays: shop items with no stock limit (the first purchase of each
// also opens its shop entry), shop locks with their own overlays in lists of five, and free
// rewards that renew every minute of the child's wall clock.
constexpr std::int32_t kStartCoins = 1000;
constexpr std::int32_t kVideoReward = 2000;
constexpr std::int32_t kFreeReward = kVideoReward / 4;  // what the controller pays for a free reward
constexpr std::array<std::int32_t, 3> kShopPrices = {150, 400, 90};
constexpr int kShopItems = static_cast<int>(kShopPrices.size());
constexpr int kLockLists = 12;
constexpr int kLocksPerList = 5;
constexpr int kLocks = kLockLists * kLocksPerList;
constexpr int kGifts = 2;
constexpr float kGiftPeriodSeconds = 60;

int ShopIndex(int i) { return i + 1; }
// The controller numbers each list's locks in a block of ten, from 2 for a list shorter
// than its table of multipliers.
int LockIndex(int n) { return 2 + 10 * (n / kLocksPerList) + n % kLocksPerList; }
std::int32_t LockPrice(int n) { return 200 + 50 * (n % kLocksPerList); }
std::string ShopKey(int i) { return "shopitem_" + std::to_string(ShopIndex(i)) + "_quantity"; }
std::string EntryKey(int i) { return "shoplistitem_" + std::to_string(ShopIndex(i)); }
std::string LockKey(int n) { return "lockitem_" + std::to_string(LockIndex(n)); }
std::string GiftKey(int g) { return "timebaseditem_" + std::to_string(g); }

// The child's clock in each session starts ten days after the one before: every stored
// moment is in its past, and every reward is available at the start.
std::int64_t SessionStart(int session) { return SettableWallClock().UtcNowTicks() + (session + 1) * 10 * kTicksPerDay; }

enum class Act : std::int32_t { BuyItem, BuyLock, Collect };

// What the child writes to the pipe: an action before it starts (done 0) and once the
// game has finished it (done 1), with the reward's stored moment after a collection.
struct Record {
  std::int64_t seq = 0;
  Act act = Act::BuyItem;
  std::int32_t item = 0;
  std::int32_t done = 0;
  char moment[28] = {};
};
static_assert(sizeof(Record) < PIPE_BUF, "one write, never split");

// What the store holds of the economy.
struct Economy {
  std::int32_t coins = kStartCoins;
  std::array<std::int32_t, kShopItems> stock{};
  std::array<bool, kShopItems> entry{};
  std::array<bool, kLocks> open{};
  std::array<std::string, kGifts> moment;
};

std::string Describe(const Economy& e) {
  std::string out = "coins " + std::to_string(e.coins) + ", stock";
  for (int i = 0; i < kShopItems; ++i) out += " " + std::to_string(e.stock[i]) + (e.entry[i] ? "+entry" : "");
  out += ", open locks";
  for (int n = 0; n < kLocks; ++n)
    if (e.open[n]) out += " " + std::to_string(n);
  out += ", moments";
  for (const std::string& m : e.moment) out += " " + m;
  return out;
}

Economy Apply(Economy e, const Record& r, const std::string& moment) {
  switch (r.act) {
    case Act::BuyItem:
      e.coins -= kShopPrices[r.item];
      ++e.stock[r.item];
      e.entry[r.item] = true;
      break;
    case Act::BuyLock:
      e.coins -= LockPrice(r.item);
      e.open[r.item] = true;
      break;
    case Act::Collect:
      e.coins += kFreeReward;
      e.moment[r.item] = moment;
      break;
  }
  return e;
}

[[noreturn]] void Player(const std::string& path, int session, std::uint64_t seed, int ackFd) {
  auto send = [ackFd](const Record& r) {
    if (::write(ackFd, &r, sizeof r) != sizeof r) ::_exit(3);
  };
  try {
    ProgramState::Reset();
    auto prefs = SqlitePreferences::Open(path);
    SettableWallClock clock;
    clock.SetUtc(SessionStart(session));
    Host host;
    host.Provide<IPreferences>(prefs.get());
    host.Provide<IWallClock>(&clock);
    Scene scene(host, 1);
    auto object = [&scene](const std::string& name, SceneObject* parent = nullptr, bool active = true) -> SceneObject& {
      SceneObject& o = scene.CreateObject(name, parent);
      o.SetActive(active);
      return o;
    };

    scene.BeginBatch();
    SceneObject& economy = object("Economy");
    RewardedVideoController& rvc = economy.AddComponent<RewardedVideoController>();
    rvc.videoRewardAmount = kVideoReward;
    rvc.rewardDialogUI = &object("RewardDialog", nullptr, false);
    rvc.shopLockDialogUI = &object("ShopLockDialog", nullptr, false);
    rvc.simpleLockDialogUI = &object("SimpleLockDialog", nullptr, false);
    std::vector<LockItem*> locks;
    for (int l = 0; l < kLockLists; ++l) {
      ListOfList& list = object("List" + std::to_string(l)).AddComponent<ListOfList>();
      rvc.lockItems.emplace_back(&list);
      for (int k = 0; k < kLocksPerList; ++k) {
        SceneObject& o = object("Lock" + std::to_string(locks.size()));
        LockItem& lock = o.AddComponent<LockItem>();
        lock.typeLock = TypeOfLock::Shop;
        lock.useGlobalLock = false;
        lock.lockOnStart = true;
        lock.localLockUI = &object("Overlay", &o);
        lock.price = LockPrice(static_cast<int>(locks.size()));
        ListItem& entry = o.AddComponent<ListItem>();
        entry.lockItem = &lock;
        list.listItems.emplace_back(&entry);
        locks.push_back(&lock);
      }
    }
    SceneObject& shopObject = object("Shop");
    ShopController& shop = shopObject.AddComponent<ShopController>();
    shop.dialogUI = &object("Dialog", &shopObject, false);
    std::vector<ShopItem*> items;
    for (int i = 0; i < kShopItems; ++i) {
      SceneObject& o = object("Item" + std::to_string(i), &shopObject);
      ShopItem& item = o.AddComponent<ShopItem>();
      item.itemIndex = ShopIndex(i);
      item.price = kShopPrices[i];
      item.maxQuantity = std::numeric_limits<std::int32_t>::max();
      ShopListItem& entry = object("Entry" + std::to_string(i), &shopObject).AddComponent<ShopListItem>();
      entry.lockOnStart = true;
      item.unlockableItem = &entry;
      items.push_back(&item);
    }
    std::vector<TimeBasedItem*> gifts;
    for (int g = 0; g < kGifts; ++g) {
      TimeBasedItem& gift = object("Gift" + std::to_string(g)).AddComponent<TimeBasedItem>();
      gift.itemIndex = g;
      gift.rewardType = TypeOfReward::Free;
      gift.timeBetweenOperations = kGiftPeriodSeconds;
      gifts.push_back(&gift);
    }
    scene.EndBatch();
    scene.Frame(0.1f);
    for (int n = 0; n < kLocks; ++n)
      if (locks[n]->itemIndex != LockIndex(n)) ::_exit(6);

    std::mt19937_64 random(seed);
    for (std::int64_t seq = 0;; ++seq) {
      Record r{.seq = seq};
      const int roll = static_cast<int>(random() % 10);
      std::vector<int> locked;
      for (int n = 0; n < kLocks; ++n)
        if (!locks[n]->available) locked.push_back(n);
      if (roll < 3 && !locked.empty()) {
        r.act = Act::BuyLock;
        r.item = locked[random() % locked.size()];
      } else if (roll < 8) {
        r.act = Act::BuyItem;
        r.item = static_cast<std::int32_t>(random() % kShopItems);
      } else {
        r.act = Act::Collect;
        r.item = static_cast<std::int32_t>(random() % kGifts);
      }
      const std::int32_t price = r.act == Act::BuyItem ? kShopPrices[r.item] : LockPrice(r.item);
      if (r.act != Act::Collect && rvc.currency < price) {
        r.act = Act::Collect;
        r.item = static_cast<std::int32_t>(random() % kGifts);
      }
      const std::int32_t before = rvc.currency;
      if (r.act == Act::Collect) {
        // A minute passes: the reward renews.
        clock.Advance(static_cast<std::int64_t>(kGiftPeriodSeconds + 1) * kTicksPerSecond);
        scene.Frame(0.1f);
        if (!gifts[r.item]->available) ::_exit(5);
      }
      send(r);
      // As the player presses the buttons: the item or lock, then the dialog's Yes.
      bool done = false;
      switch (r.act) {
        case Act::BuyItem: {
          const std::int32_t stock = items[r.item]->currentQuantity;
          items[r.item]->ShowDialog();
          shop.DialogYes();
          done = items[r.item]->currentQuantity == stock + 1 && rvc.currency == before - price;
          break;
        }
        case Act::BuyLock:
          locks[r.item]->ShowLockDialog();
          rvc.ShopLockDialogYes();
          done = locks[r.item]->available && rvc.currency == before - price;
          break;
        case Act::Collect: {
          gifts[r.item]->ShowUserDialog();
          rvc.RewardDialogYes();
          done = !gifts[r.item]->available && rvc.currency == before + kFreeReward;
          const std::string moment = prefs->GetString(GiftKey(r.item));
          std::strncpy(r.moment, moment.c_str(), sizeof r.moment - 1);
          break;
        }
      }
      // The store is healthy: the game must not refuse an action.
      if (!done) ::_exit(5);
      r.done = 1;
      send(r);
    }
  } catch (...) {
    ::_exit(4);
  }
}

Economy ReadEconomy(const Db& db) {
  auto number = [&db](const std::string& key) {
    const std::string text = db.Text("SELECT value FROM preferences WHERE key = ?1", key);
    return text == "(no row)" ? 0 : std::stoi(text);
  };
  Economy e;
  e.coins = number("shopcurrency");
  for (int i = 0; i < kShopItems; ++i) {
    e.stock[i] = number(ShopKey(i));
    e.entry[i] = number(EntryKey(i)) == 1;
  }
  for (int n = 0; n < kLocks; ++n) e.open[n] = number(LockKey(n)) == 1;
  for (int g = 0; g < kGifts; ++g) e.moment[g] = db.Text("SELECT value FROM preferences WHERE key = ?1", GiftKey(g));
  return e;
}

TEST(PreferencesCrashSafety, EveryPlayerActionIsStoredWholeOrNotAtAllAfterSigkillAtRandomMoments) {
  const int kills = static_cast<int>(EnvNumber("SEEKER_CRASH_KILLS", 24));
  const std::uint64_t seed = EnvNumber("SEEKER_CRASH_SEED", 20261224);
  SCOPED_TRACE("SEEKER_CRASH_SEED=" + std::to_string(seed));
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<int> delayUs(0, 30'000);
  std::bernoulli_distribution fromFirstAction(0.75);

  const fs::path dir = fs::temp_directory_path() / ("crash_safety_economy_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / "preferences.sqlite3").string();

  // The store as a player's is after a while: some coins, every reward collected long ago.
  Economy model;
  {
    auto prefs = SqlitePreferences::Open(path);
    prefs->SetInt("shopcurrency", kStartCoins);
    for (int g = 0; g < kGifts; ++g) {
      model.moment[g] = EncodeStoredMoment(SessionStart(-1));
      prefs->SetString(GiftKey(g), model.moment[g]);
    }
  }
  std::set<std::string> keys = {"shopcurrency"};
  for (int i = 0; i < kShopItems; ++i) keys.insert({ShopKey(i), EntryKey(i)});
  for (int n = 0; n < kLocks; ++n) keys.insert(LockKey(n));
  for (int g = 0; g < kGifts; ++g) keys.insert(GiftKey(g));

  std::array<int, 3> acknowledged{};  // by kind of action
  int landed = 0, absent = 0;         // actions under way at a kill
  for (int kill = 0; kill < kills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      Log::SetSink(nullptr);
      Player(path, kill, seed + static_cast<std::uint64_t>(kill), fds[1]);
    }
    ::close(fds[1]);
    // A quarter of the kills count from the start, while the game may still be starting;
    // the others from the first action, however long a loaded machine takes to get there.
    std::vector<Record> records;
    Record r;
    if (fromFirstAction(random) && ::read(fds[0], &r, sizeof r) == sizeof r) records.push_back(r);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the player stopped by itself, exit code " << WEXITSTATUS(status)
                                     << " (4: the store did not open, 5: an action was refused, 6: locks numbered otherwise)";
    while (::read(fds[0], &r, sizeof r) == sizeof r) records.push_back(r);
    ::close(fds[0]);

    // The acknowledged actions in order, and the one under way, if any.
    std::optional<Record> underWay;
    for (const Record& record : records) {
      if (!record.done) {
        ASSERT_FALSE(underWay) << "action " << record.seq << " began before " << underWay->seq << " ended";
        underWay = record;
        continue;
      }
      ASSERT_TRUE(underWay && underWay->seq == record.seq) << "action " << record.seq << " ended without beginning";
      model = Apply(model, record, record.moment);
      ++acknowledged[static_cast<int>(record.act)];
      underWay.reset();
    }

    Db db(path);
    ASSERT_EQ(db.Text("PRAGMA integrity_check"), "ok");
    for (const std::string& key : db.Column("SELECT key FROM preferences"))
      EXPECT_TRUE(keys.count(key)) << "the store holds " << key << ", which no action writes";
    const Economy stored = ReadEconomy(db);
    Economy want = model;
    if (underWay) {
      // Which half it is in tells one key; every other key must then agree.
      const Record& a = *underWay;
      const bool whole = a.act == Act::BuyItem  ? stored.stock[a.item] != model.stock[a.item]
                           : a.act == Act::BuyLock ? stored.open[a.item] != model.open[a.item]
                                                   : stored.moment[a.item] != model.moment[a.item];
      if (whole) {
        want = Apply(model, a, a.act == Act::Collect ? stored.moment[a.item] : "");
        if (a.act == Act::Collect) {
          const auto before = DecodeStoredMoment(model.moment[a.item]);
          const auto after = DecodeStoredMoment(stored.moment[a.item]);
          ASSERT_TRUE(before && after && after->ticks > before->ticks)
              << "collected at " << stored.moment[a.item] << ", before " << model.moment[a.item];
        }
        ++landed;
      } else {
        ++absent;
      }
    }
    ASSERT_EQ(Describe(stored), Describe(want)) << (underWay ? "with an action under way" : "between actions");
    model = want;

    // Once every lock is open they are closed again, between two runs, so that the
    // child keeps paying for locks.
    if (std::all_of(model.open.begin(), model.open.end(), [](bool o) { return o; })) {
      auto prefs = SqlitePreferences::Open(path);
      for (int n = 0; n < kLocks; ++n) prefs->SetInt(LockKey(n), 0);
      model.open.fill(false);
    }
  }

  // The game opens the store as it is, with the balance of every acknowledged action.
  {
    auto prefs = SqlitePreferences::Open(path);
    EXPECT_EQ(prefs->GetInt("shopcurrency", -1), model.coins);
  }
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_EQ(entry.path().string().find(".damaged"), std::string::npos) << entry.path();
  const int total = acknowledged[0] + acknowledged[1] + acknowledged[2];
  RecordProperty("kills", kills);
  RecordProperty("acknowledgedActions", total);
  std::printf("%d kills, %d acknowledged actions kept whole (%d shop purchases, %d locks paid, %d rewards collected); "
              "of the actions under way at a kill, %d stored whole, %d not at all\n",
              kills, total, acknowledged[0], acknowledged[1], acknowledged[2], landed, absent);
  EXPECT_GT(total, 0) << "no action was acknowledged before any kill: the test proved nothing";
  fs::remove_all(dir);
}

}  // namespace
