#include "core/kernel/format.h"

#include <charconv>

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

}  // namespace seeker
