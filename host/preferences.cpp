#include "host/preferences.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/kernel/log.h"
#include "host/regular_file.h"

namespace seeker {

namespace {

constexpr const char* kMemoryPath = ":memory:";
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS preferences ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind TEXT NOT NULL CHECK (kind IN ('integer', 'string')),"
    " value NOT NULL"
    ") WITHOUT ROWID";
constexpr const char* kKindInteger = "integer";
constexpr const char* kKindString = "string";
// Side files that belong to a database file and must travel with it.
constexpr const char* kSideSuffixes[] = {"-wal", "-shm", "-journal"};
// Another program (the sqlite3 shell, a backup) may hold the write lock: a frame waits
// this long at most, and then the write fails as on a full disk.
constexpr int kBusyTimeoutMs = 4;
// Held by the copy of the game that uses a store: a second copy is refused.
constexpr const char* kLockSuffix = ".lock";

std::string Quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  out += text;
  out += '"';
  return out;
}

std::string ErrorText(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

// Runs one statement that returns no rows we need.
int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Reads the first column of every row of `sql` as text.
int QueryTexts(sqlite3* db, const char* sql, std::vector<std::string>& out) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    out.emplace_back(text ? text : "");
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool IsDamageCode(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbHandle = std::unique_ptr<sqlite3, DbCloser>;

// What checking an opened file found.
struct Verdict {
  enum class Kind { Healthy, Damaged, Failed } kind = Kind::Healthy;
  std::string reason;
};

Verdict Damaged(std::string reason) { return {Verdict::Kind::Damaged, std::move(reason)}; }
Verdict Failed(std::string reason) { return {Verdict::Kind::Failed, std::move(reason)}; }

// A file that does not even start like a database is judged before SQLite opens it, so
// neither it nor its side files are touched.
std::optional<Verdict> InspectHeader(const std::string& path) {
  static constexpr char kMagic[] = "SQLite format 3";  // with its NUL: 16 bytes
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::nullopt;  // missing (a new store) or unreadable: SQLite will say
  char header[sizeof kMagic] = {};
  const std::size_t got = std::fread(header, 1, sizeof header, file);
  std::fclose(file);
  if (got == 0) return std::nullopt;  // an empty file is an empty database
  if (got < sizeof header || std::memcmp(header, kMagic, sizeof kMagic) != 0) {
    return Damaged("not a database file");
  }
  return std::nullopt;
}

// Looks at the file without writing to it, so a damaged one can be moved aside untouched.
Verdict Inspect(sqlite3* db) {
  std::vector<std::string> rows;
  int rc = QueryTexts(db, "PRAGMA quick_check", rows);
  if (IsDamageCode(rc)) return Damaged(ErrorText(db));
  if (rc != SQLITE_OK) return Failed(ErrorText(db));
  if (rows.empty() || rows.front() != "ok") {
    std::string reason = "integrity check failed";
    if (!rows.empty()) reason += ": " + rows.front();
    return Damaged(reason);
  }

  std::vector<std::string> columns;
  rc = QueryTexts(db, "SELECT name FROM pragma_table_info('preferences') ORDER BY cid", columns);
  if (IsDamageCode(rc)) return Damaged(ErrorText(db));
  if (rc != SQLITE_OK) return Failed(ErrorText(db));
  if (columns.empty()) {
    // No table yet: a new file is fine, but someone else's database is not ours to add to.
    std::vector<std::string> objects;
    rc = QueryTexts(db, "SELECT name FROM sqlite_schema", objects);
    if (rc != SQLITE_OK) return IsDamageCode(rc) ? Damaged(ErrorText(db)) : Failed(ErrorText(db));
    if (!objects.empty()) return Damaged("it holds other tables and no preferences table");
    return {};
  }
  const std::vector<std::string> expected = {"key", "kind", "value"};
  if (columns != expected) return Damaged("the preferences table has the wrong columns");

  std::vector<std::string> keyColumns;
  rc = QueryTexts(db, "SELECT name FROM pragma_table_info('preferences') WHERE pk > 0", keyColumns);
  if (rc != SQLITE_OK) return IsDamageCode(rc) ? Damaged(ErrorText(db)) : Failed(ErrorText(db));
  if (keyColumns != std::vector<std::string>{"key"}) {
    return Damaged("the preferences table is not keyed by its key column");
  }
  return {};
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// Renames without ever replacing an existing file; false with errno EEXIST when `to` is taken.
bool RenameNoReplace(const std::string& from, const std::string& to) {
#ifndef __EMSCRIPTEN__
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // The file system cannot refuse to replace: check first, then rename.
  if (Exists(to)) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

// Moves the file and its side files to PATH.damaged-N, N the first number free for all of them.
std::string MoveAside(const std::string& path) {
  for (int n = 1;; ++n) {
    const std::string target = path + ".damaged-" + std::to_string(n);
    bool taken = false;
    for (const char* suffix : kSideSuffixes) taken = taken || Exists(target + suffix);
    if (taken) continue;
    if (!RenameNoReplace(path, target)) {
      if (errno == EEXIST) continue;
      throw PreferencesError("Cannot move the damaged preferences store " + path + " to " + target + ": " +
                             std::strerror(errno));
    }
    for (const char* suffix : kSideSuffixes) {
      const std::string side = path + suffix;
      if (!Exists(side)) continue;
      if (!RenameNoReplace(side, target + suffix)) {
        throw PreferencesError("Cannot move " + side + " to " + target + suffix + ": " + std::strerror(errno));
      }
    }
    return target;
  }
}

std::string CannotOpen(const std::string& path, std::string_view why) {
  return "Cannot open the preferences store at " + path + ": " + std::string(why);
}

DbHandle OpenConnection(const std::string& path) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  DbHandle db(raw);
  if (rc != SQLITE_OK) throw PreferencesError(CannotOpen(path, ErrorText(raw)));
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  return db;
}

// One store, one copy of the game: the copy that opens it holds an advisory lock on
// PATH.lock until it closes the store (or dies: the kernel lets go then). Within one
// process the store may be opened again (a reload): the lock is shared by path.
class StoreLock {
 public:
  static std::shared_ptr<StoreLock> Take(const std::string& path) {
    std::error_code ec;
    std::string key = std::filesystem::weakly_canonical(path, ec).string();
    if (ec) key = path;
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<StoreLock>> held;
    std::lock_guard lock(mutex);
    if (auto it = held.find(key); it != held.end())
      if (std::shared_ptr<StoreLock> shared = it->second.lock()) return shared;
    const std::string lockPath = path + kLockSuffix;
    if (std::string why = NotRegularFileReason(lockPath); !why.empty())
      throw PreferencesError(CannotOpen(path, "its lock file " + lockPath + ": " + why));
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) throw PreferencesError(CannotOpen(path, "cannot create " + lockPath + ": " + std::strerror(errno)));
    auto taken = std::shared_ptr<StoreLock>(new StoreLock(fd));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      if (error == EWOULDBLOCK)
        throw PreferencesError(CannotOpen(path, "another copy of the game is using it; close that copy first"));
      throw PreferencesError(CannotOpen(path, "cannot lock " + lockPath + ": " + std::strerror(error)));
    }
    held[key] = taken;
    return taken;
  }
  ~StoreLock() { ::close(fd_); }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

 private:
  explicit StoreLock(int fd) : fd_(fd) {}
  int fd_;
};

// Only a regular file is ever a store: a device or a FIFO given by mistake is refused as it
// is, never opened (a FIFO would block), judged damaged or moved aside.
void RefuseIfNotRegular(const std::string& path) {
  if (std::string why = NotRegularFileReason(path); !why.empty()) throw PreferencesError(CannotOpen(path, why));
  for (const char* suffix : kSideSuffixes) {
    const std::string side = path + suffix;
    if (std::string why = NotRegularFileReason(side); !why.empty())
      throw PreferencesError(CannotOpen(path, "its side file " + side + ": " + why));
  }
}

// Refuses PATH unless it is (or will be) a regular file, and makes its folder.
void PrepareStorePath(const std::string& path) {
  RefuseIfNotRegular(path);
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) {
    std::filesystem::create_directories(parent, ec);
    if (ec) throw PreferencesError(CannotOpen(path, "cannot create " + parent.string() + ": " + ec.message()));
  }
}

// Opens PATH as a healthy store, moving a damaged file aside first.
DbHandle OpenFileStore(const std::string& path) {
  PrepareStorePath(path);

  for (int attempt = 0; attempt < 2; ++attempt) {
    DbHandle db;
    Verdict verdict;
    if (std::optional<Verdict> early = InspectHeader(path)) {
      verdict = std::move(*early);
    } else {
      db = OpenConnection(path);
      // Closing must not fold a damaged file's WAL into it: the side files move with it instead.
      sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
      verdict = Inspect(db.get());
    }
    if (verdict.kind == Verdict::Kind::Healthy) {
      sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
      return db;
    }
    if (verdict.kind == Verdict::Kind::Failed) throw PreferencesError(CannotOpen(path, verdict.reason));
    if (attempt > 0) throw PreferencesError(CannotOpen(path, "a freshly created store is damaged: " + verdict.reason));
    db.reset();
    const std::string target = MoveAside(path);
    Log::Error("Preferences store " + path + " is damaged (" + verdict.reason + "); moved it to " + target +
               " and started a fresh store");
  }
  throw PreferencesError(CannotOpen(path, "unreachable"));
}

// Every key is an argument of one of these, bound and never spliced into SQL.
enum Statement { kGet, kSet, kHas, kDelete, kDeleteAll, kStatementCount };
constexpr const char* kStatementSql[kStatementCount] = {
    "SELECT kind, value FROM preferences WHERE key = ?1",
    "INSERT INTO preferences (key, kind, value) VALUES (?1, ?2, ?3)"
    " ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
    "SELECT 1 FROM preferences WHERE key = ?1",
    "DELETE FROM preferences WHERE key = ?1",
    "DELETE FROM preferences",
};

// Resets a reused statement on every way out, so no read transaction stays open.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~StatementUse() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_;
};

int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  // A non-null pointer even for "", so an empty string binds as '' and not as NULL.
  return sqlite3_bind_text64(stmt, index, text.empty() ? "" : text.data(), text.size(), SQLITE_TRANSIENT,
                             SQLITE_UTF8);
}

}  // namespace

struct SqlitePreferences::Impl {
  std::shared_ptr<StoreLock> lock;  // let go of after the database closes
  DbHandle db;
  std::string path;
  sqlite3_stmt* statements[kStatementCount] = {};
  // The group of writes open now: how deep, and whether a write of it failed (then the
  // rest of it is not tried and the whole group is rolled back).
  int groupDepth = 0;
  bool groupFailed = false;

  ~Impl() {
    for (sqlite3_stmt* stmt : statements) sqlite3_finalize(stmt);
  }

  void Prepare() {
    for (int i = 0; i < kStatementCount; ++i) {
      int rc = sqlite3_prepare_v3(db.get(), kStatementSql[i], -1, SQLITE_PREPARE_PERSISTENT, &statements[i], nullptr);
      if (rc != SQLITE_OK) throw PreferencesError(CannotOpen(path, ErrorText(db.get())));
    }
  }

  // `action` says what did not happen ("set \"key\""); nothing is logged for a write that succeeds.
  void ReportFailure(std::string_view verb, std::string_view key) {
    ReportFailure(std::string(verb) + " " + Quoted(key));
  }
  void ReportFailure(const std::string& action) {
    Log::Error("Preferences: could not " + action + " in " + path + ": " + ErrorText(db.get()));
    if (groupDepth > 0) groupFailed = true;
  }

  // A write of a group that already failed is not tried: it would be rolled back.
  bool Skipped() const { return groupDepth > 0 && groupFailed; }

  void RollBack() {
    if (!sqlite3_get_autocommit(db.get())) Exec(db.get(), "ROLLBACK");
  }

  // Finds `key`; on a hit the statement's row holds (kind, value) until `use` ends.
  bool Find(StatementUse& use, std::string_view key, const char* what) {
    sqlite3_stmt* stmt = use.get();
    int rc = BindText(stmt, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) ReportFailure(what, key);
    return false;
  }

  static bool KindIs(sqlite3_stmt* stmt, const char* kind) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    return text && std::strcmp(text, kind) == 0;
  }

  template <typename BindValue>
  void Set(std::string_view key, const char* kind, BindValue bindValue) {
    if (Skipped()) return;
    StatementUse use(statements[kSet]);
    sqlite3_stmt* stmt = use.get();
    int rc = BindText(stmt, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_bind_text(stmt, 2, kind, -1, SQLITE_STATIC);
    if (rc == SQLITE_OK) rc = bindValue(stmt);
    // A lone statement outside BEGIN is its own transaction: durable once step returns DONE.
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) ReportFailure("set", key);
  }
};

std::unique_ptr<SqlitePreferences> SqlitePreferences::Open(const std::string& path) {
  // An in-memory store is made when it is first used (Store()): a run that never reads or
  // writes one does not pay for starting the database.
  if (path == kMemoryPath) return std::unique_ptr<SqlitePreferences>(new SqlitePreferences(nullptr, path));
  return std::unique_ptr<SqlitePreferences>(new SqlitePreferences(OpenStore(path), path));
}

std::unique_ptr<SqlitePreferences::Impl> SqlitePreferences::OpenStore(const std::string& path) {
  auto impl = std::make_unique<Impl>();
  impl->path = path;
  if (path == kMemoryPath) {
    impl->db = OpenConnection(path);
  } else {
    PrepareStorePath(path);
    // Before anything is judged or moved aside: the other copy may be writing.
    impl->lock = StoreLock::Take(path);
    impl->db = OpenFileStore(path);
    std::vector<std::string> mode;
    if (QueryTexts(impl->db.get(), "PRAGMA journal_mode = WAL", mode) != SQLITE_OK) {
      throw PreferencesError(CannotOpen(path, ErrorText(impl->db.get())));
    }
    if (mode.empty() || mode.front() != "wal") {
      Log::Warning("Preferences store " + path + " could not switch to WAL mode; using " +
                   (mode.empty() ? std::string("the default") : mode.front()));
    }
    // In WAL mode NORMAL may lose the last commits on power loss; every set must be durable.
    Exec(impl->db.get(), "PRAGMA synchronous = FULL");
  }
  if (Exec(impl->db.get(), kCreateTable) != SQLITE_OK) {
    throw PreferencesError(CannotOpen(path, ErrorText(impl->db.get())));
  }
  impl->Prepare();
  return impl;
}

SqlitePreferences::Impl& SqlitePreferences::Store() {
  if (!impl_) impl_ = OpenStore(path_);
  return *impl_;
}

std::filesystem::path SqlitePreferences::DefaultPath() {
  const std::filesystem::path tail = std::filesystem::path("seeker") / "preferences.sqlite3";
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    std::filesystem::path base(xdg);
    if (base.is_absolute()) return base / tail;
  }
  std::filesystem::path home;
  if (const char* env = std::getenv("HOME"); env && *env) {
    home = env;
  } else if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir) {
    home = entry->pw_dir;
  }
  return home / ".local" / "share" / tail;
}

SqlitePreferences::SqlitePreferences(std::unique_ptr<Impl> impl, std::string path)
    : impl_(std::move(impl)), path_(std::move(path)) {}

SqlitePreferences::~SqlitePreferences() = default;

std::int32_t SqlitePreferences::GetInt(std::string_view key, std::int32_t defaultValue) {
  StatementUse use(Store().statements[kGet]);
  if (!Store().Find(use, key, "read")) return defaultValue;
  sqlite3_stmt* stmt = use.get();
  if (!Impl::KindIs(stmt, kKindInteger) || sqlite3_column_type(stmt, 1) != SQLITE_INTEGER) return defaultValue;
  const sqlite3_int64 value = sqlite3_column_int64(stmt, 1);
  // Only a hand-edited file holds more than 32 bits.
  if (value < INT32_MIN || value > INT32_MAX) return defaultValue;
  return static_cast<std::int32_t>(value);
}

void SqlitePreferences::SetInt(std::string_view key, std::int32_t value) {
  Store().Set(key, kKindInteger, [value](sqlite3_stmt* stmt) { return sqlite3_bind_int(stmt, 3, value); });
}

std::string SqlitePreferences::GetString(std::string_view key, std::string_view defaultValue) {
  StatementUse use(Store().statements[kGet]);
  if (!Store().Find(use, key, "read")) return std::string(defaultValue);
  sqlite3_stmt* stmt = use.get();
  if (!Impl::KindIs(stmt, kKindString) || sqlite3_column_type(stmt, 1) != SQLITE_TEXT) {
    return std::string(defaultValue);
  }
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
  const int size = sqlite3_column_bytes(stmt, 1);
  return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

void SqlitePreferences::SetString(std::string_view key, std::string_view value) {
  Store().Set(key, kKindString, [value](sqlite3_stmt* stmt) { return BindText(stmt, 3, value); });
}

bool SqlitePreferences::HasKey(std::string_view key) {
  StatementUse use(Store().statements[kHas]);
  return Store().Find(use, key, "look up");
}

void SqlitePreferences::DeleteKey(std::string_view key) {
  if (Store().Skipped()) return;
  StatementUse use(Store().statements[kDelete]);
  sqlite3_stmt* stmt = use.get();
  int rc = BindText(stmt, 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
  if (rc != SQLITE_DONE) Store().ReportFailure("delete", key);
}

void SqlitePreferences::DeleteAll() {
  if (Store().Skipped()) return;
  StatementUse use(Store().statements[kDeleteAll]);
  if (sqlite3_step(use.get()) != SQLITE_DONE) Store().ReportFailure(std::string("delete all keys"));
}

void SqlitePreferences::BeginWrites() {
  if (Store().groupDepth++ > 0) return;
  Store().groupFailed = false;
  // IMMEDIATE: the write lock is taken now (or refused within the busy timeout), so that
  // no write of the group waits on another program half-way.
  if (Exec(Store().db.get(), "BEGIN IMMEDIATE") != SQLITE_OK) Store().ReportFailure(std::string("begin a group of writes"));
}

bool SqlitePreferences::CommitWrites() {
  if (Store().groupDepth == 0) return true;
  if (--Store().groupDepth > 0) return !Store().groupFailed;
  if (Store().groupFailed) {
    Store().RollBack();
    Log::Error("Preferences: none of a group of writes is stored in " + path_);
    return false;
  }
  if (Exec(Store().db.get(), "COMMIT") != SQLITE_OK) {
    Store().ReportFailure(std::string("store a group of writes"));
    Store().RollBack();
    Store().groupFailed = false;
    return false;
  }
  return true;
}

void SqlitePreferences::SetMaxPageCount(int pages) {
  Exec(Store().db.get(), ("PRAGMA max_page_count = " + std::to_string(pages)).c_str());
}

std::vector<SqlitePreferences::StoredKey> SqlitePreferences::Keys() {
  std::vector<StoredKey> keys;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(Store().db.get(), "SELECT key, kind FROM preferences ORDER BY key", -1, &stmt, nullptr) !=
      SQLITE_OK) {
    Store().ReportFailure(std::string("list the keys"));
    return keys;
  }
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    const auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    keys.push_back({key ? key : "", kind && std::string_view(kind) == kKindString});
  }
  sqlite3_finalize(stmt);
  return keys;
}

}  // namespace seeker
