/*
 * Packs a tick count and a local-time mark into one signed decimal number, and unpacks such text
 * again, refusing what is not entirely a number.
 */
#include "core/kernel/stored_moment.h"

#include <charconv>

#include "core/kernel/clock.h"

namespace seeker {

namespace {
constexpr std::uint64_t kLocalBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kTicksMask = (std::uint64_t{1} << 62) - 1;
constexpr std::int64_t kTwoTo62 = std::int64_t{1} << 62;
}  // namespace

std::string EncodeStoredMoment(std::int64_t utcTicks) {
  // The set top bit makes the signed value negative: 0 ticks become "-9223372036854775808".
  const std::uint64_t bits = (static_cast<std::uint64_t>(utcTicks) & kTicksMask) | kLocalBit;
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(bits));
  return std::string(buf, end);
}

std::optional<DecodedMoment> DecodeStoredMoment(std::string_view text) {
  // from_chars takes a leading "-" but no "+", spaces or other signs; the whole text must be the number.
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  const std::uint64_t bits = static_cast<std::uint64_t>(value);
  DecodedMoment m;
  m.local = (bits & kLocalBit) != 0;
  m.ticks = static_cast<std::int64_t>(bits & kTicksMask);
  // Undoes the wrap of counts just below zero: -1 is stored as 2^62 - 1, which lies within a day
  // of 2^62, and comes back as -1.
  if (m.local && m.ticks > kTwoTo62 - kTicksPerDay) m.ticks -= kTwoTo62;
  return m;
}

}  // namespace seeker
