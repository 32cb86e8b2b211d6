/*
 * Reads a TZif time zone file and converts between UTC instants and local wall-clock time. Parsing
 * yields a table of offset changes and, from the text footer, a yearly rule for the time after the
 * last change. OffsetAt() picks the table or the rule for an instant, and FromLocal() inverts it
 * by trying the offsets on both sides of the wanted time. Offsets are seconds east of UTC.
 */
#include "host/time_zone.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "core/kernel/clock.h"

namespace seeker {

namespace {

constexpr std::int64_t kDay = 86400;

// Gives the civil year of a day counted from 1970-01-01. Years are taken to start on 1 March,
// which puts the leap day last, and are grouped into 400-year eras of 146097 days. For day 0:
// 719468 gives era 4, doe 135080, yoe 369, doy 306 and m 1, so 369 + 1600 + 1 = 1970.
std::int64_t YearOfDays(std::int64_t days) {
  days += 719468;
  // The shift makes the division round down for negative days.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t doe = days - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the March-based year before, hence the extra one.
  return yoe + era * 400 + (m <= 2);
}

bool IsLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Rounds toward negative infinity, as instants before 1970 need: -1 / 86400 must be day -1, not 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Big-endian fields of a TZif file.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : s_(bytes) {}
  bool Has(std::size_t n) const { return at_ + n <= s_.size(); }
  // Does not check the length; the caller must have asked Has() for the bytes.
  std::int64_t Int(int size) {
    std::uint64_t v = 0;
    for (int i = 0; i < size; ++i) v = (v << 8) | static_cast<unsigned char>(s_[at_++]);
    // Extends the sign of short fields: four 0xff bytes become -1. Eight bytes need none, and
    // shifting by 64 would be undefined.
    if (size < 8 && (v >> (size * 8 - 1)) & 1) v |= ~std::uint64_t{0} << (size * 8);
    return static_cast<std::int64_t>(v);
  }
  void Skip(std::size_t n) { at_ += n; }
  std::string_view Rest() const { return s_.substr(at_); }

 private:
  std::string_view s_;
  std::size_t at_ = 0;
};

// POSIX rule text: "CET-1CEST,M3.5.0,M10.5.0/3", "<+0330>-3:30", "EST5EDT,M3.2.0,M11.1.0".
class RuleText {
 public:
  explicit RuleText(std::string_view s) : s_(s) {}
  bool AtEnd() const { return at_ >= s_.size(); }
  char Peek() const { return AtEnd() ? '\0' : s_[at_]; }
  bool Eat(char c) {
    if (Peek() != c) return false;
    ++at_;
    return true;
  }
  // Accepts a name in angle brackets or at least three letters. The text is skipped, not kept.
  bool Name() {
    if (Eat('<')) {
      while (!AtEnd() && s_[at_] != '>') ++at_;
      return Eat('>');
    }
    std::size_t n = 0;
    while (!AtEnd() && ((s_[at_] >= 'A' && s_[at_] <= 'Z') || (s_[at_] >= 'a' && s_[at_] <= 'z'))) ++at_, ++n;
    return n >= 3;
  }
  bool Number(int& out) {
    if (AtEnd() || s_[at_] < '0' || s_[at_] > '9') return false;
    out = 0;
    while (!AtEnd() && s_[at_] >= '0' && s_[at_] <= '9') out = out * 10 + (s_[at_++] - '0');
    return true;
  }
  // [+-]hh[:mm[:ss]], in seconds.
  bool Time(std::int64_t& out) {
    // The sign covers the whole time: "-3:30" is -(10800 + 1800) = -12600. On failure out is
    // untouched.
    const bool negative = Eat('-');
    if (!negative) Eat('+');
    int h = 0, m = 0, sec = 0;
    if (!Number(h)) return false;
    if (Eat(':') && (!Number(m) || (Eat(':') && !Number(sec)))) return false;
    out = (negative ? -1 : 1) * (h * 3600LL + m * 60LL + sec);
    return true;
  }

 private:
  std::string_view s_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<TimeZone> TimeZone::FromFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return FromBytes(bytes);
}

// A bad header or table gives nullopt. A bad footer only costs the rule, and the zone keeps its
// table.
std::optional<TimeZone> TimeZone::FromBytes(std::string_view bytes) {
  Reader r(bytes);
  struct Counts {
    std::int64_t isut, isstd, leap, time, type, chars;
  };
  auto header = [&](char& version, Counts& c) {
    if (!r.Has(44) || r.Rest().substr(0, 4) != "TZif") return false;
    r.Skip(4);
    version = r.Rest()[0];
    r.Skip(16);
    // Braced initialisers run left to right, so the reads follow the order of the fields in the
    // file.
    c = {r.Int(4), r.Int(4), r.Int(4), r.Int(4), r.Int(4), r.Int(4)};
    // At least one type is required because offsets[0] is used below.
    return c.type >= 1 && c.time >= 0 && c.leap >= 0 && c.chars >= 0 && c.isut >= 0 && c.isstd >= 0;
  };
  char version = 0;
  Counts c{};
  if (!header(version, c)) return std::nullopt;
  int timeSize = 4;
  if (version >= '2') {
    // Skip the 32-bit data: the 64-bit copy that follows is the whole story.
    const std::int64_t skip = c.time * 5 + c.type * 6 + c.chars + c.leap * 8 + c.isstd + c.isut;
    if (!r.Has(static_cast<std::size_t>(skip))) return std::nullopt;
    r.Skip(static_cast<std::size_t>(skip));
    if (!header(version, c)) return std::nullopt;
    timeSize = 8;
  }
  // One check covers all the reads of the block: each change takes a time plus a one-byte index,
  // each type six bytes.
  const std::int64_t size = c.time * (timeSize + 1) + c.type * 6 + c.chars + c.leap * (timeSize + 4) + c.isstd + c.isut;
  if (!r.Has(static_cast<std::size_t>(size))) return std::nullopt;
  std::vector<std::int64_t> times(static_cast<std::size_t>(c.time));
  for (auto& t : times) t = r.Int(timeSize);
  std::vector<std::size_t> indices(static_cast<std::size_t>(c.time));
  // Int() sign-extends even single bytes; the mask restores indices from 128 up.
  for (auto& i : indices) i = static_cast<std::size_t>(r.Int(1) & 0xff);
  std::vector<std::int32_t> offsets(static_cast<std::size_t>(c.type));
  for (auto& o : offsets) {
    o = static_cast<std::int32_t>(r.Int(4));
    r.Skip(2);
  }
  // Leaves the reader at the footer.
  r.Skip(static_cast<std::size_t>(c.chars + c.leap * (timeSize + 4) + c.isstd + c.isut));

  TimeZone zone;
  zone.initialOffset_ = offsets[0];
  for (std::size_t i = 0; i < times.size(); ++i) {
    if (indices[i] >= offsets.size()) return std::nullopt;
    zone.changes_.push_back({times[i], offsets[indices[i]]});
  }
  if (version < '2') return zone;

  // The footer: "\n" rule "\n"; an empty rule means the last change holds for ever.
  std::string_view rest = r.Rest();
  if (rest.size() < 2 || rest[0] != '\n') return zone;
  const std::size_t close = rest.find('\n', 1);
  if (close == std::string_view::npos) return zone;
  RuleText t(rest.substr(1, close - 1));
  if (t.AtEnd()) return zone;
  std::int64_t stdWest = 0;
  if (!t.Name() || !t.Time(stdWest)) return zone;
  zone.hasRule_ = true;
  // POSIX counts offsets west of UTC as positive, so the sign flips: "CET-1" reads as -3600 and
  // becomes +3600.
  zone.stdOffset_ = static_cast<std::int32_t>(-stdWest);
  // Daylight time is one hour ahead unless the text gives its own offset.
  zone.dstOffset_ = zone.stdOffset_ + 3600;
  if (t.AtEnd()) return zone;
  if (!t.Name()) {
    zone.hasRule_ = false;
    return zone;
  }
  if (t.Peek() != ',' && !t.AtEnd()) {
    std::int64_t dstWest = 0;
    if (!t.Time(dstWest)) {
      zone.hasRule_ = false;
      return zone;
    }
    zone.dstOffset_ = static_cast<std::int32_t>(-dstWest);
  }
  // Reads ",M3.5.0/2" style dates: month, week and weekday with 0 as Sunday, where week 5 means
  // the last one. The J form counts from 1 and skips 29 February; a bare number counts from 0 and
  // includes it.
  auto date = [&](DateRule& d) {
    if (!t.Eat(',')) return false;
    if (t.Eat('M')) {
      d.kind = 'M';
      if (!t.Number(d.month) || !t.Eat('.') || !t.Number(d.week) || !t.Eat('.') || !t.Number(d.day)) return false;
      if (d.month < 1 || d.month > 12 || d.week < 1 || d.week > 5 || d.day > 6) return false;
    } else {
      d.kind = t.Eat('J') ? 'J' : 'D';
      if (!t.Number(d.day)) return false;
    }
    if (t.Eat('/') && !t.Time(d.time)) return false;
    return true;
  };
  // A zone with daylight time and no rule text keeps the US rules, as the C library does.
  if (t.AtEnd()) {
    zone.start_ = {'M', 0, 2, 3, 7200};
    zone.end_ = {'M', 0, 1, 11, 7200};
  } else if (!date(zone.start_) || !date(zone.end_)) {
    zone.hasRule_ = false;
    return zone;
  }
  zone.ruleHasDst_ = true;
  return zone;
}

std::int64_t TimeZone::RuleOffset(std::int64_t unixSeconds) const {
  if (!ruleHasDst_) return stdOffset_;
  // The year is taken in local standard time, since near New Year it can differ from the UTC year.
  const std::int64_t year = YearOfDays(FloorDiv(unixSeconds + stdOffset_, kDay));
  // The local day (days since 1970-01-01) of a change date in `y`.
  auto dayOf = [](const DateRule& d, std::int64_t y) {
    const std::int64_t jan1 = DaysFromCivil(y, 1, 1);
    // From day 60, which is 1 March, a leap year adds the day that the J form leaves out.
    if (d.kind == 'J') return jan1 + d.day - 1 + (IsLeap(y) && d.day >= 60);
    if (d.kind == 'D') return jan1 + d.day;
    const std::int64_t first = DaysFromCivil(y, d.month, 1);
    // Adding 11 rather than 4 keeps the value positive for days before 1970, where the remainder
    // may be as low as -6.
    const std::int64_t weekdayOfFirst = ((first % 7) + 11) % 7;  // 1970-01-01 was a Thursday (4)
    // M10.5.0 in 2024: 1 October is a Tuesday (2), so the first Sunday is the 6th. Four more weeks
    // overshoot the month, and the loop below steps back to the 27th.
    std::int64_t day = first + (d.day - weekdayOfFirst + 7) % 7 + (d.week - 1) * 7;
    static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const std::int64_t length = kMonthDays[d.month - 1] + (d.month == 2 && IsLeap(y));
    while (day >= first + length) day -= 7;
    return day;
  };
  // Daylight time starts at a local standard time and ends at a local daylight time.
  const std::int64_t start = dayOf(start_, year) * kDay + start_.time - stdOffset_;
  const std::int64_t end = dayOf(end_, year) * kDay + end_.time - dstOffset_;
  // South of the equator the end comes before the start within a year, so daylight time is
  // everything outside the span between them.
  const bool dst = start < end ? (unixSeconds >= start && unixSeconds < end) : !(unixSeconds >= end && unixSeconds < start);
  return dst ? dstOffset_ : stdOffset_;
}

std::int64_t TimeZone::OffsetAt(std::int64_t unixSeconds) const {
  if (changes_.empty() || unixSeconds < changes_.front().at) {
    // With no changes at all, the rule covers all time; with a table, instants before its first
    // entry use the initial offset.
    if (changes_.empty() && hasRule_) return RuleOffset(unixSeconds);
    return initialOffset_;
  }
  if (hasRule_ && unixSeconds >= changes_.back().at) return RuleOffset(unixSeconds);
  // Needs changes_ in ascending order. An instant equal to a change already gets the new offset,
  // and the front check above guarantees a previous entry.
  auto after = std::upper_bound(changes_.begin(), changes_.end(), unixSeconds,
                                [](std::int64_t t, const Change& c) { return t < c.at; });
  return std::prev(after)->offset;
}

std::int64_t TimeZone::FromLocal(std::int64_t localSeconds) const {
  // Changes are far more than a day apart: the offsets a day before and a day after are
  // the only two a wall-clock time can be read with.
  const std::int64_t before = localSeconds - OffsetAt(localSeconds - kDay);
  const std::int64_t after = localSeconds - OffsetAt(localSeconds + kDay);
  // A candidate counts only if converting it back shows the requested local time.
  const bool beforeShows = before + OffsetAt(before) == localSeconds;
  const bool afterShows = after + OffsetAt(after) == localSeconds;
  // The clock shows this time twice, and the earlier instant wins: 02:30 on 2024-10-27 in Central
  // Europe is 00:30 or 01:30 UTC, so 00:30.
  if (beforeShows && afterShows) return std::min(before, after);
  if (afterShows) return after;
  // Also covers times the clock skips, by using the old offset: 02:30 on 2024-03-31 there becomes
  // 01:30 UTC, which shows as 03:30.
  return before;
}

}  // namespace seeker
