#pragma once
// A zone's rules, read from its tz database file (TZif), so that local times are the
// same on every platform: the browser's C library knows no named zones at all.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace seeker {

class TimeZone {
 public:
  /// UTC: no offset, ever.
  TimeZone() = default;
  /// The zone of a TZif file (versions 1 to 4); nothing when the file is not one.
  static std::optional<TimeZone> FromFile(const std::filesystem::path& file);
  /// The zone of a TZif file's bytes.
  static std::optional<TimeZone> FromBytes(std::string_view bytes);

  /// Offset east of UTC, in seconds, at a moment (seconds since 1970-01-01 UTC).
  std::int64_t OffsetAt(std::int64_t unixSeconds) const;
  /// The moment a local wall-clock time (seconds since 1970-01-01 on the wall) shows. A time
  /// that the clocks skip is read with the offset from before the change; a time that they
  /// show twice is its first showing.
  std::int64_t FromLocal(std::int64_t localSeconds) const;

 private:
  struct Change {
    std::int64_t at;
    std::int32_t offset;
  };
  std::int64_t RuleOffset(std::int64_t unixSeconds) const;

  std::vector<Change> changes_;
  std::int32_t initialOffset_ = 0;
  // The footer's rule, parsed: standard and daylight offsets and the two change dates.
  struct DateRule {
    char kind = 0;  // 'J' (1-365, no leap day), 'D' (0-365), 'M' (month.week.day)
    int day = 0, week = 0, month = 0;
    std::int64_t time = 7200;  // local time of the change, seconds
  };
  bool hasRule_ = false;
  bool ruleHasDst_ = false;
  std::int32_t stdOffset_ = 0, dstOffset_ = 0;
  DateRule start_, end_;
};

}  // namespace seeker
