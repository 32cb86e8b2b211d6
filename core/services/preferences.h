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
};

}  // namespace seeker
