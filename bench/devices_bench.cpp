// The camera's hand-over of a 320 x 240 frame from the capture thread to the
// main thread: the main thread's side is what a frame pays.

#include <benchmark/benchmark.h>

#include <thread>

#include "host/camera.h"

namespace seeker {
namespace {

constexpr int kWidth = 320, kHeight = 240;

// The main thread takes a frame that the capture thread has just published.
void BM_CameraFrameHandOver(benchmark::State& state) {
  FrameExchange exchange;
  std::vector<std::uint8_t> texture(kWidth * kHeight * 4);
  int w = 0, h = 0;
  exchange.Back().resize(texture.size());
  for (auto _ : state) {
    state.PauseTiming();
    exchange.Back().resize(texture.size());
    exchange.Publish(kWidth, kHeight);
    state.ResumeTiming();
    bool took = exchange.Take(texture, w, h);
    benchmark::DoNotOptimize(took);
    benchmark::DoNotOptimize(texture.data());
  }
}
BENCHMARK(BM_CameraFrameHandOver);

// Both sides of one hand-over, publish and take, without the benchmark's pauses:
// an upper bound of what the main thread's take costs.
void BM_CameraPublishAndTake(benchmark::State& state) {
  FrameExchange exchange;
  std::vector<std::uint8_t> texture(kWidth * kHeight * 4);
  exchange.Back().resize(texture.size());
  int w = 0, h = 0;
  for (auto _ : state) {
    exchange.Publish(kWidth, kHeight);
    benchmark::DoNotOptimize(exchange.Take(texture, w, h));
  }
}
BENCHMARK(BM_CameraPublishAndTake);

// A frame boundary with nothing new: what every frame between camera frames pays.
void BM_CameraNoNewFrame(benchmark::State& state) {
  FrameExchange exchange;
  std::vector<std::uint8_t> texture(kWidth * kHeight * 4);
  int w = 0, h = 0;
  for (auto _ : state) benchmark::DoNotOptimize(exchange.Take(texture, w, h));
}
BENCHMARK(BM_CameraNoNewFrame);

// The live texture's per-frame step while the test-pattern camera captures on its
// own thread at 240 frames per second (so that most steps find a fresh frame).
void BM_CameraTextureAdvanceWhileCapturing(benchmark::State& state) {
  HostCameraTexture feed("Test pattern", kWidth, kHeight, 240, CreateTestPatternSource());
  feed.Play();
  for (auto _ : state) {
    feed.Advance();
    benchmark::DoNotOptimize(feed.Pixels().data());
  }
  state.counters["frames"] = static_cast<double>(feed.FrameCount());
  feed.Stop();
}
BENCHMARK(BM_CameraTextureAdvanceWhileCapturing)->MinTime(0.5);

}  // namespace
}  // namespace seeker
