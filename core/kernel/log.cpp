/*
 * Turns each message into one printable line, hands it to a replaceable sink and, while capturing
 * is on, keeps a copy in memory. Info, Warning and Error go through Write, which escapes and cuts
 * the text before it takes the lock. The sink, the capture flag and the captured list sit in one
 * function-local state next to a recursive mutex.
 */
#include "core/kernel/log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace seeker {

namespace {
struct LogState {
  std::function<void(const LogLine&)> sink = [](const LogLine& line) {
    // %s needs a terminated string; data() gives one because LogLevelName returns views of whole
    // string literals.
    std::fprintf(stderr, "[%s] %s\n", LogLevelName(line.level).data(), line.text.c_str());
  };
  bool capturing = false;
  std::vector<LogLine> captured;
  // A level load's worker logs too (a broken picture or sound it reads). Recursive:
  // a sink may log.
  std::recursive_mutex mutex;
};
LogState& State() {
  static LogState state;
  return state;
}
}  // namespace

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

std::string LogLineText(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(std::min(text.size(), kMaxLogLineBytes) + 16);
  std::size_t i = 0;
  // The limit is tested before each byte, so an escape begun at 1999 bytes ends at 2003; the spare
  // bytes reserved above leave room for that.
  for (; i < text.size() && out.size() < kMaxLogLineBytes; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != 0x7f) {
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    }
  }
  if (i < text.size()) {
    // Never half a UTF-8 sequence before the note.
    while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xc0) == 0x80) out.pop_back();
    // The continuation bytes are gone by now, so the lead byte they followed has to go too.
    if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xc0) out.pop_back();
    out += "... (" + std::to_string(text.size()) + " bytes)";
  }
  return out;
}

namespace Log {
void Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  LogLine line{level, LogLineText(text)};
  std::lock_guard lock(s.mutex);
  // The sink runs with the lock held, and a line it logs itself is captured before this one.
  if (s.sink) s.sink(line);
  if (s.capturing) s.captured.push_back(std::move(line));
}
void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }
void SetSink(std::function<void(const LogLine&)> sink) {
  std::lock_guard lock(State().mutex);
  State().sink = std::move(sink);
}
void StartCapture() {
  std::lock_guard lock(State().mutex);
  State().capturing = true;
  State().captured.clear();
}
void StopCapture() {
  std::lock_guard lock(State().mutex);
  State().capturing = false;
  State().captured.clear();
}
std::vector<LogLine> TakeCaptured() {
  std::lock_guard lock(State().mutex);
  std::vector<LogLine> out;
  // Capturing stays on; the swap just leaves an empty list behind.
  out.swap(State().captured);
  return out;
}
const std::vector<LogLine>& Captured() { return State().captured; }
}  // namespace Log

}  // namespace seeker
