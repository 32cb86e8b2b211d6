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

}  // namespace
}  // namespace seeker::testing
