/*
 * Drives SqlitePreferences against real files in a throwaway folder, and the basic operations
 * against an in-memory database as well. A typical test opens a store, writes through it, and
 * checks the result three ways: by reading back through the store, by querying the file over a
 * separate raw SQLite connection, and by looking at the error lines the log captured. Those lines
 * are drained as they are read, so a test empties them before the step it wants to judge. The last
 * group checks how the default path follows the environment, which its fixture saves and puts
 * back.
 */
#include "host/preferences.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/kernel/log.h"
#include "support/make_fifo.h"
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace seeker {
namespace {

namespace fs = std::filesystem;

// Gives an empty string when the file cannot be opened, so comparing a missing file with nonempty
// expected bytes fails the test instead of throwing.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Bytes that no database starts with, including a NUL and high bytes.
std::string Garbage() {
  // The text, one NUL and 5000 computed bytes make 5038 in all. The multiplier 131 is odd, so the
  // sequence runs through all 256 byte values before it repeats: 7, 138, 13 and so on.
  std::string bytes = "these are not the bytes of a database";
  bytes.push_back('\0');
  for (int i = 0; i < 5000; ++i) bytes.push_back(static_cast<char>((i * 131 + 7) & 0xff));
  return bytes;
}

// A second connection, as another program (or a hand edit) would make.
struct RawDb {
  // sqlite3_open creates a file that is not there yet, which the damage cases below use to build a
  // database from nothing.
  explicit RawDb(const fs::path& path) { EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK); }
  ~RawDb() { sqlite3_close(db); }
  void Exec(const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // sqlite3_exec allocates the message and the caller must free it; the check above has already
    // streamed it. Freeing null, as after a success, does nothing.
    sqlite3_free(error);
  }
  // Runs a query and gives the first column of its first row as text. A failed prepare or a result
  // without rows gives "", so a broken query shows up as a mismatch in the caller's check.
  std::string Text(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
      // Copied into the string here because SQLite owns the text and releases it when the
      // statement is finalized.
      out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
    return out;
  }
  sqlite3* db = nullptr;
};

// Takes everything captured so far and keeps the errors. Lines of other levels are dropped for
// good, and a second call sees only what was logged after the first, so call it once per step and
// keep the result when several checks need it.
std::vector<std::string> ErrorLines() {
  std::vector<std::string> out;
  for (const LogLine& line : Log::TakeCaptured()) {
    if (line.level == LogLevel::Error) out.push_back(line.text);
  }
  return out;
}

// Gives each test its own new folder and a log capture that lasts as long as the test. Nothing is
// created at path_ itself, so a test decides whether Open finds a file there.
class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "seeker-prefs-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so the pattern must be a writable string,
    // and it holds the real folder name only after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    path_ = (dir_ / "preferences.sqlite3").string();
    Log::StartCapture();
  }
  void TearDown() override {
    Log::StopCapture();
    std::error_code ec;
    // The error_code form keeps a failed cleanup from throwing out of the teardown.
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
  std::string path_;
};

// The operations behave the same on both kinds of store.
class PreferencesOperations : public TempFolder, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    // Must run first: path_ is empty until the base has made the folder.
    TempFolder::SetUp();
    // True opens a file. False uses SQLite's name for a private in-memory database, which leaves
    // nothing in the folder.
    prefs_ = SqlitePreferences::Open(GetParam() ? path_ : ":memory:");
  }
  std::unique_ptr<SqlitePreferences> prefs_;
};

TEST_P(PreferencesOperations, IntsRoundTripAcrossTheWholeRange) {
  // The two extremes catch a value narrowed or sign-changed on its way through the database, and 0
  // catches a stored zero being taken for a missing key.
  for (std::int32_t value : {0, 1, -1, 50, INT32_MIN, INT32_MAX}) {
    prefs_->SetInt("shopcurrency", value);
    // The default, 12345, is not among the values, so a lost write cannot pass for a stored one.
    EXPECT_EQ(prefs_->GetInt("shopcurrency", 12345), value);
  }
  EXPECT_TRUE(ErrorLines().empty());
}

TEST_P(PreferencesOperations, KeysAndValuesAreDataNotSql) {
  // The length is given because the constructor without it would stop at the NUL and yield just
  // "a".
  const std::string withNul("a\0b", 3);
  const std::vector<std::string> texts = {
      "",
      "plain",
      "żółw 日本語 🦊",
      "it's \"quoted\"",
      "a;b;c",
      "'); DROP TABLE preferences; --",
      "\" OR 1=1 --",
      "DELETE FROM preferences",
      withNul,
  };
  // Goes missing if one of the texts below is run as a statement, since two of them would drop or
  // empty the table.
  prefs_->SetInt("sentinel", 7);
  // All texts are written before any is read, so two keys that fell together would show as one
  // having the other's value.
  for (const std::string& text : texts) {
    prefs_->SetString(text, text);
    // The prefix keeps the integer under a key of its own; under the plain text it would replace
    // the string just stored.
    prefs_->SetInt("int " + text, 99);
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(prefs_->GetString(text, "default"), text);
    EXPECT_EQ(prefs_->GetInt("int " + text, -1), 99);
  }
  EXPECT_EQ(prefs_->GetInt("sentinel"), 7);
  EXPECT_FALSE(prefs_->HasKey("a"));  // "a\0b" is its own key, not cut at the NUL
  EXPECT_TRUE(ErrorLines().empty());
}

TEST_P(PreferencesOperations, MissingKeysAndOtherKindsReadAsTheDefault) {
  EXPECT_EQ(prefs_->GetInt("BestScore", 1800), 1800);
  EXPECT_EQ(prefs_->GetString("timebaseditem_0", "never"), "never");
  EXPECT_FALSE(prefs_->HasKey("BestScore"));

  // The text looks like a number on purpose: a string "1" must not be converted when it is asked
  // for as an integer.
  prefs_->SetString("lockitem_1", "1");
  EXPECT_EQ(prefs_->GetInt("lockitem_1", -5), -5);
  prefs_->SetInt("timebaseditem_2", 3);
  EXPECT_EQ(prefs_->GetString("timebaseditem_2", "none"), "none");

  // A set replaces the key whatever kind it had.
  prefs_->SetInt("lockitem_1", 1);
  EXPECT_EQ(prefs_->GetInt("lockitem_1", -5), 1);
  EXPECT_EQ(prefs_->GetString("lockitem_1", "gone"), "gone");
  prefs_->SetString("timebaseditem_2", "2024-01-01");
  EXPECT_EQ(prefs_->GetString("timebaseditem_2"), "2024-01-01");
  EXPECT_EQ(prefs_->GetInt("timebaseditem_2", -1), -1);
}

TEST_P(PreferencesOperations, DeleteKeyAndDeleteAll) {
  prefs_->SetInt("MediationNoAds", 1);
  prefs_->SetString("timebaseditem_0", "t");
  prefs_->SetInt("shopcurrency", 300);

  prefs_->DeleteKey("MediationNoAds");
  // Deleting a key that was never set is no error; the check of the log at the end covers this
  // call too.
  prefs_->DeleteKey("never-set");
  EXPECT_FALSE(prefs_->HasKey("MediationNoAds"));
  EXPECT_TRUE(prefs_->HasKey("timebaseditem_0"));
  EXPECT_EQ(prefs_->GetInt("shopcurrency"), 300);

  prefs_->DeleteAll();
  EXPECT_FALSE(prefs_->HasKey("timebaseditem_0"));
  EXPECT_FALSE(prefs_->HasKey("shopcurrency"));
  // After DeleteAll the store must still take writes, so clearing may not leave it without its
  // table.
  prefs_->SetInt("shopcurrency", 5);
  EXPECT_EQ(prefs_->GetInt("shopcurrency"), 5);
  EXPECT_TRUE(ErrorLines().empty());
}

// Bool() runs every test above twice, and the lambda turns the flag into a readable suffix for the
// test name.
INSTANTIATE_TEST_SUITE_P(Stores, PreferencesOperations, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

using PreferencesFile = TempFolder;

TEST_F(PreferencesFile, ValuesSurviveCloseAndReopen) {
  // Neither "a" nor "b" exists, so Open has to create the folders above the file as well.
  const std::string nested = (dir_ / "a" / "b" / "preferences.sqlite3").string();
  {
    // The inner scope closes this store before the second one opens, so the values below can come
    // only from the file.
    auto prefs = SqlitePreferences::Open(nested);
    prefs->SetInt("BestScore", 250);
    prefs->SetString("timebaseditem_3", "2024-05-06 07:08:09");
    prefs->SetInt("gone", 1);
    prefs->DeleteKey("gone");
  }
  auto prefs = SqlitePreferences::Open(nested);
  EXPECT_EQ(prefs->GetInt("BestScore"), 250);
  EXPECT_EQ(prefs->GetString("timebaseditem_3"), "2024-05-06 07:08:09");
  EXPECT_FALSE(prefs->HasKey("gone"));
  EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(PreferencesFile, UsesWalJournalAndEachSetIsVisibleAtOnce) {
  auto prefs = SqlitePreferences::Open(path_);
  prefs->SetInt("shopcurrency", 42);
  RawDb other(path_);
  // WAL mode is recorded in the database file, so a connection that never asked for it reports it
  // too.
  EXPECT_EQ(other.Text("PRAGMA journal_mode"), "wal");
  // Committed on return: another connection already reads it.
  EXPECT_EQ(other.Text("SELECT value FROM preferences WHERE key = 'shopcurrency'"), "42");
}

// One way to spoil a store. make leaves a damaged file at the path and has to close whatever it
// opened, because the test reads the bytes straight afterwards. PrintTo lets the test framework
// show the name in place of the raw struct.
struct DamageCase {
  const char* name;
  void (*make)(const std::string& path);
  friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }
};

const DamageCase kDamageCases[] = {
    {"GarbageBytes", [](const std::string& path) { WriteBytes(path, Garbage()); }},
    {"WrongShapedTable",
     [](const std::string& path) {
       RawDb db(path);
       // A valid database whose table has the right name but not the key and value columns, so
       // finding a table called preferences is not enough to accept the file.
       db.Exec("CREATE TABLE preferences (name TEXT, amount INTEGER); INSERT INTO preferences VALUES ('x', 1)");
     }},
    {"SomeoneElsesDatabase",
     [](const std::string& path) {
       RawDb db(path);
       // Also a valid database, but with no preferences table at all. It must be kept aside, not
       // have a table added to it.
       db.Exec("CREATE TABLE photos (id INTEGER PRIMARY KEY, title TEXT)");
     }},
    {"CorruptPage",
     [](const std::string& path) {
       {
         auto prefs = SqlitePreferences::Open(path);
         // The values alone take 400 * 40 = 16000 bytes, which is more than the 12288 that the
         // size check below demands.
         for (int i = 0; i < 400; ++i) prefs->SetString("key_" + std::to_string(i), std::string(40, 'v'));
       }
       // Read only after the scope above has closed the store: closing the last connection moves
       // the WAL's content into the main file, and before that the file may lack most of the rows.
       std::string bytes = ReadBytes(path);
       ASSERT_GT(bytes.size(), 3u * 4096u);
       // Overwrites bytes 4096 to 12287 and leaves the first 4096 alone. The SQLite header is
       // still valid, so the file passes for a database until the content behind it is looked at.
       for (std::size_t i = 4096; i < 3 * 4096; ++i) bytes[i] = static_cast<char>(0xA5);
       WriteBytes(path, bytes);
     }},
};

class DamagedPreferencesFile : public TempFolder, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedPreferencesFile, IsMovedAsideIntactAndReplacedByAFreshStore) {
  GetParam().make(path_);
  // Taken before Open, since the file at this path is a different one afterwards.
  const std::string damagedBytes = ReadBytes(path_);
  // Drops what making the damage may have logged, so that the count of one error below belongs to
  // Open.
  Log::TakeCaptured();

  auto prefs = SqlitePreferences::Open(path_);

  const std::string moved = path_ + ".damaged-1";
  EXPECT_TRUE(ReadBytes(moved) == damagedBytes);  // not EXPECT_EQ: no dump of kilobytes
  const auto errors = ErrorLines();
  // The whole rescue is reported in a single line that names both the old place and the new one.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(path_), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find(moved), std::string::npos) << errors[0];

  // The CorruptPage case had stored this key, so its absence shows that the replacement starts
  // empty.
  EXPECT_FALSE(prefs->HasKey("key_1"));
  prefs->SetInt("shopcurrency", 10);
  EXPECT_EQ(prefs->GetInt("shopcurrency"), 10);
  EXPECT_TRUE(ErrorLines().empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedPreferencesFile, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferencesFile, DamagedFileTakesTheFirstFreeNumberWithItsSideFiles) {
  // Occupies the first number. Moving the new damage there would destroy an earlier rescue, so the
  // next free number, 2, has to be used.
  WriteBytes(path_ + ".damaged-1", "an older damaged store");
  WriteBytes(path_, Garbage());
  // SQLite finds these two by adding a suffix to the database name. Left behind, they would be
  // paired with the fresh store; they must move and be renamed so that they still match their own
  // database.
  WriteBytes(path_ + "-wal", "wal bytes");
  WriteBytes(path_ + "-shm", "shm bytes");

  auto prefs = SqlitePreferences::Open(path_);

  EXPECT_EQ(ReadBytes(path_ + ".damaged-1"), "an older damaged store");
  EXPECT_TRUE(ReadBytes(path_ + ".damaged-2") == Garbage());
  EXPECT_EQ(ReadBytes(path_ + ".damaged-2-wal"), "wal bytes");
  EXPECT_EQ(ReadBytes(path_ + ".damaged-2-shm"), "shm bytes");
  prefs->SetString("timebaseditem_0", "now");
  EXPECT_EQ(prefs->GetString("timebaseditem_0"), "now");
}

TEST_F(PreferencesFile, StoreThatCannotBeCreatedThrowsNamingThePath) {
  // The first path lies below a regular file, so no folder can be made for it. The second is
  // itself a folder.
  WriteBytes(dir_ / "plainfile", "x");
  fs::create_directory(dir_ / "folder.sqlite3");
  for (const fs::path& path : {dir_ / "plainfile" / "preferences.sqlite3", dir_ / "folder.sqlite3"}) {
    SCOPED_TRACE(path.string());
    try {
      SqlitePreferences::Open(path.string());
      // Reached only when Open returns, which turns a missing exception into a failure.
      ADD_FAILURE() << "expected PreferencesError";
    } catch (const PreferencesError& error) {
      EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
    }
  }
  EXPECT_TRUE(fs::is_directory(dir_ / "folder.sqlite3"));  // not mistaken for damage and moved
}

// Opening a FIFO for reading blocks until a writer comes, so a FIFO that is opened hangs
// the test: it is refused before that.
TEST_F(PreferencesFile, DeviceOrFifoIsRefusedAndLeftAsItIs) {
  const fs::path fifo = dir_ / "fifo.sqlite3";
  ASSERT_EQ(testing::MakeFifo(fifo.c_str()), 0);
  const fs::path sideFifo = dir_ / "side.sqlite3";
  // Here the FIFO stands where the WAL file would be and the main file does not exist, so checking
  // the main path alone would miss it.
  ASSERT_EQ(testing::MakeFifo((sideFifo.string() + "-wal").c_str()), 0);
  // stays is the file whose type must be the same afterwards. It differs from path in the last
  // case, where the obstacle is the side file.
  struct Case {
    fs::path path;
    const char* reason;
    fs::path stays;
  } cases[] = {
      {fifo, "FIFO", fifo},
      {"/dev/null", "character device", "/dev/null"},
      {sideFifo, "FIFO", sideFifo.string() + "-wal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    const fs::file_type before = fs::status(c.stays).type();
    try {
      SqlitePreferences::Open(c.path.string());
      ADD_FAILURE() << "expected PreferencesError";
    } catch (const PreferencesError& error) {
      EXPECT_NE(std::string(error.what()).find(c.path.string()), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
    }
    EXPECT_EQ(fs::status(c.stays).type(), before);
    EXPECT_FALSE(fs::exists(c.path.string() + ".damaged-1"));
  }
  // The refusal has to come before the main file is created, or an empty store would be left next
  // to the FIFO.
  EXPECT_FALSE(fs::exists(sideFifo));
  EXPECT_TRUE(ErrorLines().empty());
}

// A full disk made by SQLite's own page limit: a group of writes that does not fit is
// stored not at all, and the store goes on once there is room.
TEST_F(PreferencesFile, AGroupThatDoesNotFitIsStoredNotAtAllAndSaysWhy) {
  auto prefs = SqlitePreferences::Open(path_);
  prefs->SetInt("shopcurrency", 500);
  prefs->SetInt("shopitem_0_quantity", 0);
  // The temporary connection closes at the end of this statement, so it is not around during the
  // writes that follow.
  const int pages = std::stoi(RawDb(path_).Text("PRAGMA page_count"));
  // The limit equals the present size: pages already in the file can be rewritten, but the file
  // cannot grow.
  prefs->SetMaxPageCount(pages);
  Log::TakeCaptured();

  prefs->BeginWrites();
  prefs->SetInt("shopitem_0_quantity", 1);
  prefs->SetString("timebaseditem_0", std::string(20000, '7'));  // needs pages the file may not grow by
  // Small enough to fit by itself, and issued after the write that does not. It must still be lost
  // with the rest of the group.
  prefs->SetInt("shopcurrency", 200);
  EXPECT_FALSE(prefs->CommitWrites());
  const auto errors = ErrorLines();
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.front().find(path_), std::string::npos) << errors.front();
  // Reads through the store must show the old values too, not what the group tried to write.
  EXPECT_EQ(prefs->GetInt("shopcurrency"), 500);
  EXPECT_EQ(prefs->GetInt("shopitem_0_quantity"), 0);
  EXPECT_FALSE(prefs->HasKey("timebaseditem_0"));
  // Asked over a separate connection, so this is what the file holds and not something the store
  // remembers.
  EXPECT_EQ(RawDb(path_).Text("SELECT value FROM preferences WHERE key = 'shopcurrency'"), "500");

  // 1048576 pages, far more than the second group needs. It also shows that the failed group left
  // no transaction open to block the next one.
  prefs->SetMaxPageCount(1 << 20);
  prefs->BeginWrites();
  prefs->SetInt("shopitem_0_quantity", 1);
  prefs->SetInt("shopcurrency", 200);
  EXPECT_TRUE(prefs->CommitWrites());
  EXPECT_EQ(RawDb(path_).Text("SELECT value FROM preferences WHERE key = 'shopcurrency'"), "200");
  EXPECT_TRUE(ErrorLines().empty());
}

// Another program holding the write lock (BEGIN EXCLUSIVE in the sqlite3 shell) makes a
// group fail at once, as a full disk does, instead of holding the frame for seconds.
TEST_F(PreferencesFile, AGroupWhileAnotherProgramHoldsTheStoreFailsWhole) {
  auto prefs = SqlitePreferences::Open(path_);
  prefs->SetInt("shopcurrency", 500);
  RawDb other(path_);
  other.Exec("BEGIN EXCLUSIVE");
  Log::TakeCaptured();
  prefs->BeginWrites();
  prefs->SetInt("shopitem_0_quantity", 1);
  prefs->SetInt("shopcurrency", 200);
  EXPECT_FALSE(prefs->CommitWrites());
  EXPECT_FALSE(ErrorLines().empty());
  // The other connection still has its lock at this point. In WAL mode a writer does not block
  // readers, so the old value can be read.
  EXPECT_EQ(prefs->GetInt("shopcurrency"), 500);
  EXPECT_FALSE(prefs->HasKey("shopitem_0_quantity"));
  // Frees the lock, after which the same store takes a group without being reopened.
  other.Exec("COMMIT");
  prefs->BeginWrites();
  prefs->SetInt("shopcurrency", 200);
  EXPECT_TRUE(prefs->CommitWrites());
  EXPECT_EQ(other.Text("SELECT value FROM preferences WHERE key = 'shopcurrency'"), "200");
}

TEST_F(PreferencesFile, NestedGroupsStoreOnlyWithTheOutermost) {
  auto prefs = SqlitePreferences::Open(path_);
  prefs->BeginWrites();
  prefs->SetInt("a", 1);
  prefs->BeginWrites();
  prefs->SetInt("b", 2);
  // The inner commit reports success but only ends its own level; the count of 0 from the other
  // connection shows that nothing is stored yet.
  EXPECT_TRUE(prefs->CommitWrites());
  RawDb other(path_);
  EXPECT_EQ(other.Text("SELECT count(*) FROM preferences"), "0");
  EXPECT_TRUE(prefs->CommitWrites());
  EXPECT_EQ(other.Text("SELECT count(*) FROM preferences"), "2");
}

// Two copies on one store each overwrote what the other earned: the second is refused,
// and the store opens again once the first is gone (here: killed).
TEST_F(PreferencesFile, ASecondCopyOfTheGameIsRefusedWhileTheFirstRuns) {
  // The child sends one byte once it has the store open and written. Without this signal the
  // parent might open the store first.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    auto first = SqlitePreferences::Open(path_);
    first->SetInt("shopcurrency", 500);
    const char done = 'x';
    // _exit ends the child at once, without running the test framework's exit handling a second
    // time in the copied process.
    if (::write(ready[1], &done, 1) != 1) ::_exit(3);
    while (true) ::pause();
  }
  ::close(ready[1]);
  char got = 0;
  // The parent has closed its own writing end, so a child that dies early makes this read return 0
  // instead of blocking forever.
  ASSERT_EQ(::read(ready[0], &got, 1), 1);
  ::close(ready[0]);
  try {
    SqlitePreferences::Open(path_);
    ADD_FAILURE() << "a second copy opened the store";
  } catch (const PreferencesError& error) {
    EXPECT_NE(std::string(error.what()).find("another copy of the game is using it"), std::string::npos)
        << error.what();
    EXPECT_NE(std::string(error.what()).find(path_), std::string::npos) << error.what();
  }
  ::kill(child, SIGKILL);
  // Waiting for the child makes sure it is really gone, along with its hold on the store, before
  // the next Open; kill alone only sends the signal.
  int status = 0;
  ::waitpid(child, &status, 0);
  auto again = SqlitePreferences::Open(path_);
  // The child never closed its store, so this also shows that a finished set survives a killed
  // process.
  EXPECT_EQ(again->GetInt("shopcurrency"), 500);
  // The same process may open its own store again (a reload).
  auto reopened = SqlitePreferences::Open(path_);
  // The store named again is still open here, so the refusal concerns other processes, not a
  // second store in this one.
  EXPECT_EQ(reopened->GetInt("shopcurrency"), 500);
}

TEST_F(PreferencesFile, FailedWriteIsLoggedAndLeavesTheOldValue) {
  auto prefs = SqlitePreferences::Open(path_);
  prefs->SetInt("shopcurrency", 100);
  prefs->SetString("timebaseditem_0", "kept");
  {
    RawDb other(path_);
    // Each trigger aborts its statement, which undoes that statement and reports the given text.
    // All three kinds are covered, so it does not matter whether a set on an existing key runs as
    // an insert or an update.
    other.Exec(
        "CREATE TRIGGER full_insert BEFORE INSERT ON preferences BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"
        "CREATE TRIGGER full_update BEFORE UPDATE ON preferences BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"
        "CREATE TRIGGER full_delete BEFORE DELETE ON preferences BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");
  }
  Log::TakeCaptured();

  prefs->SetInt("shopcurrency", 200);
  prefs->SetString("new key", "lost");
  prefs->DeleteAll();

  const auto errors = ErrorLines();
  // One line for each of the three failed calls, in the order of the calls, which is what lets the
  // checks below go by index.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find("\"shopcurrency\""), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("disk is full"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("\"new key\""), std::string::npos) << errors[1];
  EXPECT_EQ(prefs->GetInt("shopcurrency"), 100);
  EXPECT_FALSE(prefs->HasKey("new key"));
  EXPECT_EQ(prefs->GetString("timebaseditem_0"), "kept");
}

TEST_F(PreferencesFile, FailedReadIsLoggedAndReadsAsTheDefault) {
  auto prefs = SqlitePreferences::Open(path_);
  prefs->SetInt("BestScore", 9);
  // Removes the table under the open store, so the reads below fail as queries instead of just
  // finding no row.
  RawDb(path_).Exec("DROP TABLE preferences");
  Log::TakeCaptured();

  EXPECT_EQ(prefs->GetInt("BestScore", -1), -1);
  EXPECT_FALSE(prefs->HasKey("BestScore"));
  const auto errors = ErrorLines();
  // GetInt and HasKey each report their own failure.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("\"BestScore\""), std::string::npos) << errors[0];
}

// For both variables nullopt means not set at all, while "" means set but empty; the path rules
// are tested with each.
struct DefaultPathCase {
  const char* name;
  std::optional<std::string> xdgDataHome;
  std::optional<std::string> home;
  std::string expected;
  friend void PrintTo(const DefaultPathCase& c, std::ostream* os) { *os << c.name; }
};

// Changes variables of the whole test process, so the values found at the start are saved and
// restored around each case.
class PreferencesDefaultPath : public ::testing::TestWithParam<DefaultPathCase> {
 protected:
  void SetUp() override {
    for (auto& [name, saved] : saved_) {
      // A variable that is not set stays nullopt, and Set then removes it in the teardown instead
      // of leaving it behind as an empty one.
      if (const char* value = std::getenv(name)) saved = value;
    }
  }
  void TearDown() override {
    for (auto& [name, saved] : saved_) Set(name, saved);
  }
  static void Set(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  std::pair<const char*, std::optional<std::string>> saved_[2] = {{"XDG_DATA_HOME", {}}, {"HOME", {}}};
};

TEST_P(PreferencesDefaultPath, FollowsXdgDataHomeThenHome) {
  Set("XDG_DATA_HOME", GetParam().xdgDataHome);
  Set("HOME", GetParam().home);
  EXPECT_EQ(SqlitePreferences::DefaultPath(), fs::path(GetParam().expected));
}

// Only an absolute XDG_DATA_HOME counts. Unset, empty and relative all fall back to .local/share
// below HOME, so "data" does not yield a path that depends on the working folder.
INSTANTIATE_TEST_SUITE_P(
    Environments, PreferencesDefaultPath,
    ::testing::Values(
        DefaultPathCase{"XdgSet", "/data/xdg", "/home/ann", "/data/xdg/seeker/preferences.sqlite3"},
        DefaultPathCase{"XdgUnset", std::nullopt, "/home/ann", "/home/ann/.local/share/seeker/preferences.sqlite3"},
        DefaultPathCase{"XdgEmpty", "", "/home/ann", "/home/ann/.local/share/seeker/preferences.sqlite3"},
        DefaultPathCase{"XdgRelative", "data", "/home/ann", "/home/ann/.local/share/seeker/preferences.sqlite3"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace seeker
