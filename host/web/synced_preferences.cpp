/*
 * Forwards each write to the wrapped store, then asks the page for a copy unless a group is open.
 * openGroups_ counts the nested BeginWrites calls.
 */
#include "host/web/synced_preferences.h"

#include <emscripten/emscripten.h>

// clang-format off
EM_JS(void, seeker_sync_saves, (), { Module.seeker.syncSaves(); });
// clang-format on

namespace seeker::web {

void SyncSaves() { seeker_sync_saves(); }

void SyncedPreferences::Written() {
  if (openGroups_ == 0) SyncSaves();
}

void SyncedPreferences::BeginWrites() {
  ++openGroups_;
  store_.BeginWrites();
}

bool SyncedPreferences::CommitWrites() {
  const bool stored = store_.CommitWrites();
  // With two groups nested, the first commit takes 2 to 1 and asks for nothing, the second reaches
  // 0 and syncs.
  if (openGroups_ > 0 && --openGroups_ == 0) SyncSaves();
  return stored;
}

void SyncedPreferences::SetInt(std::string_view key, std::int32_t value) {
  store_.SetInt(key, value);
  Written();
}

void SyncedPreferences::SetString(std::string_view key, std::string_view value) {
  store_.SetString(key, value);
  Written();
}

void SyncedPreferences::DeleteKey(std::string_view key) {
  store_.DeleteKey(key);
  Written();
}

void SyncedPreferences::DeleteAll() {
  store_.DeleteAll();
  Written();
}

}  // namespace seeker::web
