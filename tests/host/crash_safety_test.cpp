// The preferences store survives the game being killed at any moment: a child process
// writes preferences and acknowledges each write once the store has returned from it;
// the test kills it with SIGKILL at random moments, and after every kill each
// acknowledged write is there, the file passes SQLite's integrity check, and the game
// opens it as it is (nothing moved aside).
//
// SEEKER_CRASH_KILLS sets how many kills (`make fuzz` asks for many), SEEKER_CRASH_SEED
// the random moments.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/kernel/log.h"
#include "host/preferences.h"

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
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

    const std::int64_t first = next;
    std::int64_t acked = 0;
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

}  // namespace
