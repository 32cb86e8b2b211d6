#pragma once
// The program's log: information, warning and error lines. Lines may be written
// from any thread (one at a time reaches the sink and the capture list).

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace seeker {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);  // "info", "warning", "error"

struct LogLine {
  LogLevel level;
  std::string text;
};

/// The longest text a log line keeps, in bytes; a longer one is cut and ends in "... (N bytes)".
inline constexpr std::size_t kMaxLogLineBytes = 2000;

/// `text` as the log writes it: one line, whatever it quotes. Control bytes are written as
/// escapes ("\n", "\r", "\t", "\x1b") and the text is cut at kMaxLogLineBytes.
std::string LogLineText(std::string_view text);

namespace Log {
/// Every line passes through LogLineText: a caller may quote what a user or a file gave.
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);

/// Where lines go besides the capture list; the default writes to stderr.
void SetSink(std::function<void(const LogLine&)> sink);
/// Keeps every line in memory from now on (tests and scenario runs read them back).
void StartCapture();
void StopCapture();
/// The lines captured since the last TakeCaptured (or since StartCapture).
std::vector<LogLine> TakeCaptured();
/// The capture list itself: read it only while no other thread logs.
const std::vector<LogLine>& Captured();
}  // namespace Log

}  // namespace seeker
