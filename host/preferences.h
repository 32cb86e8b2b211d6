#pragma once
// The preferences store on SQLite: one table of (key, kind, value), WAL mode,
// one transaction per write, keys and values always bound as parameters.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <string_view>

#include "core/services/device_state.h"
#include "core/services/preferences.h"

namespace seeker {

class PreferencesError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SqlitePreferences : public IPreferences {
 public:
  /// Opens (creating if needed) the store at `path`, or an in-memory store for ":memory:".
  /// A damaged file is reported on the log and moved aside (to PATH.damaged-N), never
  /// overwritten; a fresh store is then created. Throws PreferencesError when the store
  /// cannot be opened at all (an unwritable folder, say), and when `path` or one of its side
  /// files is anything but a regular file (a device, a FIFO): that is left untouched; and
  /// when another copy of the game has the store open (it holds PATH.lock): one store, one
  /// copy, so that neither overwrites what the other earned.
  static std::unique_ptr<SqlitePreferences> Open(const std::string& path);
  /// `$XDG_DATA_HOME/seeker/preferences.sqlite3`, falling back to `~/.local/share/seeker/`.
  static std::filesystem::path DefaultPath();

  ~SqlitePreferences() override;

  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) override;
  void SetInt(std::string_view key, std::int32_t value) override;
  std::string GetString(std::string_view key, std::string_view defaultValue = "") override;
  void SetString(std::string_view key, std::string_view value) override;
  bool HasKey(std::string_view key) override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  void BeginWrites() override;
  bool CommitWrites() override;

  /// Caps the store at `pages` database pages (4 KiB each): a write that would grow it
  /// further fails as on a full disk. For checks of what a full disk does.
  void SetMaxPageCount(int pages);

  const std::string& Path() const { return path_; }

  struct StoredKey {
    std::string key;
    bool isString = false;
  };
  /// Every key, in key order, with its kind (a replay copies the store it starts from).
  std::vector<StoredKey> Keys();

 private:
  struct Impl;
  explicit SqlitePreferences(std::unique_ptr<Impl> impl, std::string path);
  static std::unique_ptr<Impl> OpenStore(const std::string& path);
  // The open database, opened now if this is an in-memory store not used before.
  Impl& Store();
  std::unique_ptr<Impl> impl_;
  std::string path_;
};

}  // namespace seeker
