#pragma once
// The preferences store in a browser: SQLite on the page's IndexedDB file system.
// The file lives in memory until the page copies it to IndexedDB; every write that
// returns, and every group of writes (a purchase) once its outermost commit returns,
// asks for that copy, so a reload (or a closed tab) finds what was written. A group is
// copied whole: no copy is asked for while it is open.

#include <memory>
#include <string>

#include "core/services/device_state.h"
#include "core/services/preferences.h"

namespace seeker::web {

/// Where the page mounts IndexedDB; the page loads it before the game starts.
inline constexpr const char* kSavesFolder = "/saves";
inline constexpr const char* kPreferencesFile = "/saves/preferences.sqlite3";

/// Asks the page to copy the saves folder to IndexedDB (at once, or after the copy
/// under way ends; requests meanwhile are one copy).
void SyncSaves();

class SyncedPreferences : public IPreferences {
 public:
  /// `store` does the reading and writing; every write is followed by a sync.
  explicit SyncedPreferences(IPreferences& store) : store_(store) {}

  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) override {
    return store_.GetInt(key, defaultValue);
  }
  void SetInt(std::string_view key, std::int32_t value) override;
  std::string GetString(std::string_view key, std::string_view defaultValue = "") override {
    return store_.GetString(key, defaultValue);
  }
  void SetString(std::string_view key, std::string_view value) override;
  bool HasKey(std::string_view key) override { return store_.HasKey(key); }
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  void BeginWrites() override;
  bool CommitWrites() override;

 private:
  /// A copy after a write outside any group; inside one, the outermost commit copies.
  void Written();

  IPreferences& store_;
  int openGroups_ = 0;
};

}  // namespace seeker::web
