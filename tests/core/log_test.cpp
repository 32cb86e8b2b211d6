// The log from several threads at once: a level load's worker logs what it cannot
// read while the main thread goes on logging.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/kernel/log.h"

namespace seeker::testing {
namespace {

TEST(Log, LinesFromSeveralThreadsAreAllKeptWhole) {
  Log::SetSink(nullptr);
  Log::StartCapture();
  constexpr int kThreads = 4, kLines = 5000;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t)
    writers.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) Log::Error("thread " + std::to_string(t) + " line " + std::to_string(i));
    });
  for (std::thread& w : writers) w.join();
  const std::vector<LogLine> lines = Log::TakeCaptured();
  Log::StopCapture();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
  std::vector<int> next(kThreads, 0);
  for (const LogLine& line : lines) {
    const int t = line.text[7] - '0';
    ASSERT_TRUE(t >= 0 && t < kThreads) << line.text;
    EXPECT_EQ(line.text, "thread " + std::to_string(t) + " line " + std::to_string(next[t]++));
  }
}

// One rule for every line, whoever writes it: what a line quotes cannot split it or flood it.
TEST(Log, ControlBytesAreEscapedAndLongLinesCut) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain words, é and tabs\tstay", "plain words, é and tabs\\tstay"},
      {"a\nb\r\nc", "a\\nb\\r\\nc"},
      {std::string("nul\0 esc\x1b[31m del\x7f", 18), "nul\\x00 esc\\x1b[31m del\\x7f"},
      {std::string(kMaxLogLineBytes, 'x'), std::string(kMaxLogLineBytes, 'x')},
      {std::string(kMaxLogLineBytes + 1, 'x'), std::string(kMaxLogLineBytes, 'x') + "... (2001 bytes)"},
      // Cut before a character of two bytes, never inside it.
      {std::string(kMaxLogLineBytes - 1, 'x') + "é", std::string(kMaxLogLineBytes - 1, 'x') + "... (2001 bytes)"},
  };
  Log::SetSink(nullptr);
  Log::StartCapture();
  for (const auto& c : cases) Log::Warning(c.in);
  const std::vector<LogLine> lines = Log::TakeCaptured();
  Log::StopCapture();
  ASSERT_EQ(lines.size(), std::size(cases));
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].text, cases[i].out) << i;
}

}  // namespace
}  // namespace seeker::testing
