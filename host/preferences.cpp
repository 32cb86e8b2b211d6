#include "host/preferences.h"

#include <map>

namespace seeker {

// Placeholder until the SQLite store lands: an in-memory map.
struct SqlitePreferences::Impl {
  std::map<std::string, std::string, std::less<>> strings;
  std::map<std::string, std::int32_t, std::less<>> ints;
};

std::unique_ptr<SqlitePreferences> SqlitePreferences::Open(const std::string& path) {
  return std::unique_ptr<SqlitePreferences>(new SqlitePreferences(std::make_unique<Impl>(), path));
}
std::filesystem::path SqlitePreferences::DefaultPath() { return "preferences.sqlite3"; }
SqlitePreferences::SqlitePreferences(std::unique_ptr<Impl> impl, std::string path)
    : impl_(std::move(impl)), path_(std::move(path)) {}
SqlitePreferences::~SqlitePreferences() = default;
std::int32_t SqlitePreferences::GetInt(std::string_view key, std::int32_t d) {
  auto it = impl_->ints.find(key);
  return it == impl_->ints.end() ? d : it->second;
}
void SqlitePreferences::SetInt(std::string_view key, std::int32_t v) { impl_->ints[std::string(key)] = v; }
std::string SqlitePreferences::GetString(std::string_view key, std::string_view d) {
  auto it = impl_->strings.find(key);
  return it == impl_->strings.end() ? std::string(d) : it->second;
}
void SqlitePreferences::SetString(std::string_view key, std::string_view v) {
  impl_->strings[std::string(key)] = std::string(v);
}
bool SqlitePreferences::HasKey(std::string_view key) {
  return impl_->ints.count(std::string(key)) || impl_->strings.count(std::string(key));
}
void SqlitePreferences::DeleteKey(std::string_view key) {
  impl_->ints.erase(std::string(key));
  impl_->strings.erase(std::string(key));
}
void SqlitePreferences::DeleteAll() {
  impl_->ints.clear();
  impl_->strings.clear();
}

}  // namespace seeker
