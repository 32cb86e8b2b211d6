#pragma once
// Number formatting for labels, without heap allocation on the per-frame path.

#include <cstdint>
#include <string>
#include <string_view>

namespace seeker {

/// Appends `value` in decimal with at least two digits ("05", "-05", "125").
void AppendTwoDigits(std::string& out, int value);
/// Appends `value` in decimal ("-12").
void AppendInt(std::string& out, std::int64_t value);
/// "{0:00}:{1:00}" with minutes as item 0 and seconds as item 1, into `out` (replacing it).
void FormatMinutesSeconds(std::string& out, int minutes, int seconds);
/// The same, as a new string.
std::string MinutesSeconds(int minutes, int seconds);

/// The shortest text that reads back as `value` (the fewest significant digits, then the
/// shorter of the fixed and the scientific form, fixed when they tie: "100", "1e+20",
/// "0.001", "3.4028235e+38" for the largest float). The same text on every platform.
std::string ShortestText(double value);
std::string ShortestText(float value);

}  // namespace seeker
