#include "host/web/synced_preferences.h"

#include <emscripten/emscripten.h>

// clang-format off
EM_JS(void, seeker_sync_saves, (), { Module.seeker.syncSaves(); });
// clang-format on

namespace seeker::web {

void SyncSaves() { seeker_sync_saves(); }

void SyncedPreferences::SetInt(std::string_view key, std::int32_t value) {
  store_.SetInt(key, value);
  SyncSaves();
}

void SyncedPreferences::SetString(std::string_view key, std::string_view value) {
  store_.SetString(key, value);
  SyncSaves();
}

void SyncedPreferences::DeleteKey(std::string_view key) {
  store_.DeleteKey(key);
  SyncSaves();
}

void SyncedPreferences::DeleteAll() {
  store_.DeleteAll();
  SyncSaves();
}

}  // namespace seeker::web
