#include "core/kernel/format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace seeker {

void AppendInt(std::string& out, std::int64_t value) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, end);
}

void AppendTwoDigits(std::string& out, int value) {
  std::int64_t v = value;
  if (v < 0) {
    out.push_back('-');
    v = -v;
  }
  if (v < 10) out.push_back('0');
  AppendInt(out, v);
}

void FormatMinutesSeconds(std::string& out, int minutes, int seconds) {
  out.clear();
  AppendTwoDigits(out, minutes);
  out.push_back(':');
  AppendTwoDigits(out, seconds);
}

std::string MinutesSeconds(int minutes, int seconds) {
  std::string s;
  FormatMinutesSeconds(s, minutes, seconds);
  return s;
}

namespace {

// Written without std::to_chars for floating point, which not every standard library has.
template <typename T>
std::string Shortest(T value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  const std::string sign = std::signbit(value) ? "-" : "";
  if (value == 0) return sign + "0";
  // The fewest significant digits that read back as the same value.
  char buf[400];
  constexpr int kMaxDigits = sizeof(T) == sizeof(float) ? 9 : 17;
  for (int digits = 1; digits <= kMaxDigits; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, static_cast<double>(std::fabs(value)));
    const T back = sizeof(T) == sizeof(float) ? static_cast<T>(std::strtof(buf, nullptr))
                                              : static_cast<T>(std::strtod(buf, nullptr));
    if (back == std::fabs(value)) break;
  }
  // buf is "D.DDDe±X": the digits and the decimal exponent of the first one.
  std::string mantissa;
  const char* p = buf;
  for (; *p != 'e'; ++p)
    if (*p != '.') mantissa.push_back(*p);
  const int exponent = std::atoi(p + 1);
  const int n = static_cast<int>(mantissa.size());

  std::string scientific = mantissa.substr(0, 1);
  if (n > 1) scientific += "." + mantissa.substr(1);
  scientific += exponent < 0 ? "e-" : "e+";
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude < 10) scientific += '0';
  scientific += std::to_string(magnitude);

  std::string fixed;
  if (exponent < 0) {
    fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
  } else if (n <= exponent + 1) {
    // A whole number: its exact digits are as short as the rounded ones padded with zeros,
    // and nearer ("71696544", not "71696540").
    std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(std::fabs(value)));
    fixed = buf;
  } else {
    fixed = mantissa.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
            mantissa.substr(static_cast<std::size_t>(exponent) + 1);
  }
  return sign + (fixed.size() <= scientific.size() ? fixed : scientific);
}

}  // namespace

std::string ShortestText(double value) { return Shortest(value); }
std::string ShortestText(float value) { return Shortest(value); }

}  // namespace seeker
