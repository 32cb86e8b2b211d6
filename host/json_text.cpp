#include "host/json_text.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "host/regular_file.h"

namespace seeker {

namespace {

bool NumberChar(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// Length of the UTF-8 sequence starting at `s[i]`, or 0 when it is not a valid one.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  if (n == 2 && b < 0xC2) return 0;  // overlong
  return n;
}

}  // namespace

std::optional<JsonTextProblem> CheckJsonText(std::string_view text, int maxNesting) {
  std::size_t line = 1;
  std::size_t lineStart = 0;
  int depth = 0;
  auto at = [&](std::size_t i, std::string message) {
    return JsonTextProblem{line, i - lineStart + 1, std::move(message)};
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      lineStart = i + 1;
    } else if (c == '"') {
      // A string: nothing in it nests or counts; a raw newline in it is the parser's to refuse.
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\') ++i;
        else if (text[i] == '\n') {
          ++line;
          lineStart = i + 1;
        }
      }
    } else if (c == '[' || c == '{') {
      if (++depth > maxNesting)
        return at(i, "values are nested deeper than " + std::to_string(maxNesting) + " levels");
    } else if (c == ']' || c == '}') {
      // A closing bracket too many is the parser's to refuse; it must not buy depth for later.
      if (depth > 0) --depth;
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      // A word (true, false, null, or something the parser refuses): digits in it are no number.
      while (i + 1 < text.size() && std::isalnum(static_cast<unsigned char>(text[i + 1]))) ++i;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      std::size_t end = i;
      while (end < text.size() && NumberChar(text[end])) ++end;
      const std::string number(text.substr(i, end - i));
      const double value = std::strtod(number.c_str(), nullptr);
      if (std::isinf(value))
        return at(i, "the number " + EscapeForEcho(number, 40) + " is too large (a number is at most about 1.8e308)");
      i = end - 1;
    }
  }
  return std::nullopt;
}

std::string EscapeForEcho(std::string_view text, std::size_t maxBytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  std::size_t i = 0;
  for (; i < text.size() && out.size() < maxBytes;) {
    const auto b = static_cast<unsigned char>(text[i]);
    switch (b) {
      case '\n': out += "\\n"; ++i; continue;
      case '\r': out += "\\r"; ++i; continue;
      case '\t': out += "\\t"; ++i; continue;
      default: break;
    }
    const std::size_t n = b < 0x20 || b == 0x7F ? 0 : Utf8Length(text, i);
    if (n == 0) {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
      ++i;
      continue;
    }
    out.append(text.substr(i, n));
    i += n;
  }
  if (i < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

bool ReadTextFile(const std::filesystem::path& file, std::string& text, std::string& why) {
  return ReadRegularFile(file, kMaxTextFileBytes, text, why);
}

}  // namespace seeker
