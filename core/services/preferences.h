#pragma once
// The persistent preferences store, a host service.

#include <cstdint>
#include <string>
#include <string_view>

namespace seeker {

/// The persistent key-value preferences store: 32-bit integers and strings.
/// A missing key reads as the caller's default. Every write is durable when it returns.
class IPreferences {
 public:
  virtual ~IPreferences() = default;
  virtual std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) = 0;
  virtual void SetInt(std::string_view key, std::int32_t value) = 0;
  virtual std::string GetString(std::string_view key, std::string_view defaultValue = "") = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual bool HasKey(std::string_view key) = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;

  /// Starts a group of writes that is stored whole or not at all (a purchase: the item and
  /// its payment). Groups nest; only the outermost one stores. Reads inside a group see
  /// its writes.
  virtual void BeginWrites() {}
  /// Ends the group begun last. True when every write of the outermost group is stored;
  /// false, with the reason on the log, when none of them is (the disk is full, another
  /// program holds the store): the caller then undoes what it showed. An inner group
  /// answers for its writes so far.
  virtual bool CommitWrites() { return true; }
};

/// A group of writes for one player action; a group left without Commit is still ended
/// (stored when it can be), so that an early return never leaves the store open.
class PreferencesWrites {
 public:
  explicit PreferencesWrites(IPreferences* prefs) : prefs_(prefs) {
    if (prefs_) prefs_->BeginWrites();
  }
  ~PreferencesWrites() {
    if (prefs_ && !ended_) prefs_->CommitWrites();
  }
  PreferencesWrites(const PreferencesWrites&) = delete;
  PreferencesWrites& operator=(const PreferencesWrites&) = delete;
  /// True when the group's writes are stored (or there is no store).
  bool Commit() {
    if (!prefs_ || ended_) return true;
    ended_ = true;
    return prefs_->CommitWrites();
  }

 private:
  IPreferences* prefs_;
  bool ended_ = false;
};

}  // namespace seeker
