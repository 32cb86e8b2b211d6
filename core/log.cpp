/*
 * Sends each log line to a replaceable sink and, while capturing, also keeps a copy in memory.
 * Info, Warning and Error all pass through Write, and the settings and captured lines sit in one
 * shared state.
 */
#include "core/log.h"

#include <cstdio>

namespace seeker {

namespace {
struct LogState {
  std::function<void(const LogLine&)> sink = [](const LogLine& line) {
    // Printing data() with %s works because LogLevelName returns whole string literals, which end
    // in a null.
    std::fprintf(stderr, "[%s] %s\n", LogLevelName(line.level).data(), line.text.c_str());
  };
  bool capturing = false;
  std::vector<LogLine> captured;
};
LogState& State() {
  // Built on first use, so static initialisers elsewhere can already log.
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

namespace Log {
void Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  LogLine line{level, std::string(text)};
  // An empty sink silences output, but capturing goes on.
  if (s.sink) s.sink(line);
  if (s.capturing) s.captured.push_back(std::move(line));
}
void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }
void SetSink(std::function<void(const LogLine&)> sink) { State().sink = std::move(sink); }
void StartCapture() {
  State().capturing = true;
  State().captured.clear();
}
void StopCapture() {
  State().capturing = false;
  State().captured.clear();
}
std::vector<LogLine> TakeCaptured() {
  std::vector<LogLine> out;
  // Leaves the buffer empty and capturing unchanged.
  out.swap(State().captured);
  return out;
}
const std::vector<LogLine>& Captured() { return State().captured; }
}  // namespace Log

}  // namespace seeker
