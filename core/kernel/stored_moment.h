#pragma once
// The text a time-based reward stores for the moment of its last collection:
// the decimal form of a signed 64-bit value whose bits 0-61 hold UTC ticks
// (100 ns since 0001-01-01) and whose bit 63 marks a local time. Pure
// functions of their arguments, so that any text can be fed to them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace seeker {

struct DecodedMoment {
  /// Bits 0-61. For a local moment these are UTC ticks, reduced by 2^62 when they
  /// lie within a day of 2^62 (a tick count below zero stored plus 2^62).
  std::int64_t ticks = 0;
  /// Bit 63: the ticks are UTC and are shown in the device's zone.
  bool local = false;
};

/// The stored text of a local moment whose UTC ticks are `utcTicks`: the decimal
/// form of (utcTicks with bit 63 set), e.g. utcTicks - 2^63 for any present-day date.
std::string EncodeStoredMoment(std::int64_t utcTicks);
/// Reads stored text: an optional "-" and decimal digits only, within 64 bits.
/// Anything else gives nothing.
std::optional<DecodedMoment> DecodeStoredMoment(std::string_view text);

}  // namespace seeker
