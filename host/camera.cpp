/*
 * Carries camera frames from a capture thread to the main thread and answers the game's permission
 * and device requests. Play opens a source and starts a thread that fills the exchange's back
 * buffer and publishes it. The service's Advance settles a pending permission request, then has
 * each texture take its newest frame, log reports and notice a lost device. The capture thread is
 * joined before its source is closed or reopened, so Open and Close never overlap a Capture.
 */
#include "host/camera.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <utility>

#include "core/kernel/log.h"

namespace seeker {

// ------------------------------------------------------------------ the exchange

void FrameExchange::Publish(int width, int height) {
  // The lock covers a swap and three small writes, not the filling of pixels. A frame nobody took
  // comes back as the next back buffer and is overwritten.
  std::lock_guard lock(mutex_);
  std::swap(back_, ready_);
  readyWidth_ = width;
  readyHeight_ = height;
  fresh_ = true;
}

bool FrameExchange::Take(std::vector<std::uint8_t>& pixels, int& width, int& height) {
  // A failed try leaves fresh_ set, so a later call still gets the frame. The caller's old buffer
  // goes into ready_ and returns to the capture thread with the next publish.
  std::unique_lock lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock() || !fresh_) return false;
  std::swap(ready_, pixels);
  width = readyWidth_;
  height = readyHeight_;
  fresh_ = false;
  return true;
}

// ------------------------------------------------------------------ the test pattern

namespace {

// Digits 0-9 in a 3 x 5 grid, one row of three bits per entry, top row first.
constexpr std::uint8_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

constexpr std::uint8_t kBars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                      {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {16, 16, 16}};

class TestPatternSource : public CaptureSource {
 public:
  bool Open(int width, int height, int fps, std::string&) override {
    width_ = std::clamp(width, 16, 4096);
    height_ = std::clamp(height, 16, 4096);
    // 30 frames a second gives 33333 microseconds; the clamp also keeps a rate of 0 from dividing
    // by zero.
    period_ = std::chrono::microseconds(1000000 / std::clamp(fps, 1, 240));
    // The first frame is due at once. frame_ is not reset, so the drawn counter goes on after a
    // stop and a new start.
    next_ = std::chrono::steady_clock::now();
    return true;
  }
  Result Capture(std::vector<std::uint8_t>& rgba, int& width, int& height, std::string&) override {
    auto now = std::chrono::steady_clock::now();
    if (now < next_) {
      // Sleeps at most 100 ms a call, so CaptureLoop can look at its stop flag even at 1 frame a
      // second, where one frame spans several timeouts.
      auto wait = std::min<std::chrono::steady_clock::duration>(next_ - now, std::chrono::milliseconds(100));
      std::this_thread::sleep_for(wait);
      if (std::chrono::steady_clock::now() < next_) return Result::Timeout;
    }
    // Steps from the due time, not from now, so late wake-ups do not add up to a slower rate.
    next_ += period_;
    rgba.resize(static_cast<std::size_t>(width_) * height_ * 4);
    DrawTestPattern(rgba, width_, height_, frame_++);
    width = width_;
    height = height_;
    return Result::Frame;
  }
  void Close() override {}

 private:
  int width_ = 320;
  int height_ = 240;
  std::chrono::steady_clock::duration period_{};
  std::chrono::steady_clock::time_point next_{};
  std::int64_t frame_ = 0;
};

}  // namespace

void DrawTestPattern(std::vector<std::uint8_t>& rgba, int width, int height, std::int64_t frame) {
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) return;
  // Bars scroll left by two pixels a frame.
  const int barWidth = std::max(1, width / 8);
  // At width 320 a bar is 40 wide and the cycle 320, so frame 170 gives 340 % 320 = 20, half a
  // bar.
  const int shift = static_cast<int>((frame * 2) % (barWidth * 8));
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = rgba.data() + static_cast<std::size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* c = kBars[((x + shift) / barWidth) % 8];
      row[x * 4 + 0] = c[0];
      row[x * 4 + 1] = c[1];
      row[x * 4 + 2] = c[2];
      row[x * 4 + 3] = 255;
    }
  }
  // The frame counter, in black digits on a white strip, top left.
  char digits[24];
  int n = 0;
  // Digits are stored lowest first: 120 becomes 0, 2, 1, and the drawing loop reads them from the
  // end. The do loop gives frame 0 its one digit.
  std::int64_t v = frame < 0 ? 0 : frame;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0 && n < 20);
  const int scale = 3, margin = 4;
  // A digit takes four cells, three for the glyph and one as a gap: three digits make a strip 3 *
  // 4 * 3 + 4 = 40 wide and 19 high.
  const int stripW = n * 4 * scale + margin, stripH = 5 * scale + margin;
  for (int y = 0; y < std::min(stripH, height); ++y)
    for (int x = 0; x < std::min(stripW, width); ++x) {
      std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
      p[0] = p[1] = p[2] = 255;
    }
  for (int i = 0; i < n; ++i) {
    const auto& glyph = kDigits[digits[n - 1 - i] - '0'];
    for (int gy = 0; gy < 5; ++gy)
      for (int gx = 0; gx < 3; ++gx) {
        // Bit 4 is the left column, so a row of 6 (binary 110) inks the left and middle cells.
        if (!(glyph[gy] & (4 >> gx))) continue;
        for (int sy = 0; sy < scale; ++sy)
          for (int sx = 0; sx < scale; ++sx) {
            int px = margin / 2 + (i * 4 + gx) * scale + sx, py = margin / 2 + gy * scale + sy;
            // A long counter can be wider than a small image; without this check its pixels would
            // wrap into the next row or run past the buffer.
            if (px >= width || py >= height) continue;
            std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(py) * width + px) * 4;
            p[0] = p[1] = p[2] = 0;
          }
      }
  }
}

std::unique_ptr<CaptureSource> CreateTestPatternSource() { return std::make_unique<TestPatternSource>(); }

// ------------------------------------------------------------------ textures

HostCameraTexture::HostCameraTexture(std::string deviceName, int requestedWidth, int requestedHeight, int fps,
                                     std::unique_ptr<CaptureSource> source)
    : CameraTexture(std::move(deviceName), std::clamp(requestedWidth, 16, 4096), std::clamp(requestedHeight, 16, 4096),
                    fps),
      requestedWidth_(requestedWidth),
      requestedHeight_(requestedHeight),
      source_(std::move(source)) {}

HostCameraTexture::~HostCameraTexture() {
  // Must come before the members go: destroying a std::thread that is still joinable ends the
  // program.
  StopCapture();
  if (open_) source_->Close();
}

// Queues a line for Advance to log. The caller must not hold reportMutex_, which is not recursive.
void HostCameraTexture::Report(std::string line) {
  std::lock_guard lock(reportMutex_);
  reports_.push_back(std::move(line));
  hasReports_ = true;
}

void HostCameraTexture::Play() {
  if (playing_) return;
  ++starts_;
  if (thread_.joinable()) thread_.join();
  if (!open_) {
    std::string error;
    // width_ and height_ follow the last frame taken, so a reopened device is asked for that size.
    // On failure playing_ stays false and a later Play tries again.
    if (!source_->Open(width_, height_, RequestedFps(), error)) {
      Log::Error("Camera \"" + DeviceName() + "\" cannot start: " + error);
      problem_ = "cannot start: " + error;
      return;
    }
    open_ = true;
  }
  problem_.clear();
  // Cleared before the thread starts: a leftover stopRequested_ would end CaptureLoop at once, and
  // a leftover lost_ would make Advance shut the new feed.
  stopRequested_ = false;
  lost_ = false;
  playing_ = true;
  thread_ = std::thread([this] { CaptureLoop(); });
}

void HostCameraTexture::Stop() {
  if (playing_) ++stops_;
  StopCapture();
}

void HostCameraTexture::StopCapture() {
  if (!playing_ && !thread_.joinable()) return;
  // Set before the join, or the loop would not end. The wait lasts until the Capture in progress
  // returns, and only then may the source be closed.
  stopRequested_ = true;
  if (thread_.joinable()) thread_.join();
  playing_ = false;
  // A stopped feed lets go of the device (other programs may use it, and no stale
  // frames wait in it); Play opens it again.
  if (open_) {
    source_->Close();
    open_ = false;
  }
}

void HostCameraTexture::CaptureLoop() {
  std::string error;
  while (!stopRequested_) {
    int w = 0, h = 0;
    // Back() needs no lock, as only this thread touches that buffer, here and in Publish. A
    // Timeout just goes round to test the stop flag again.
    auto result = source_->Capture(exchange_.Back(), w, h, error);
    if (result == CaptureSource::Result::Frame) {
      exchange_.Publish(w, h);
    } else if (result == CaptureSource::Result::Lost) {
      {
        // Released before Report, which locks the same mutex and would otherwise deadlock.
        std::lock_guard lock(reportMutex_);
        lostReason_ = "stopped: " + error;
      }
      Report("Camera \"" + DeviceName() + "\" stopped: " + error);
      // Set last, so the reason and the report are in place when Advance sees the flag.
      lost_ = true;
      return;
    }
  }
}

void HostCameraTexture::Advance() {
  int w = 0, h = 0;
  if (exchange_.Take(pixels_, w, h)) {
    width_ = w;
    height_ = h;
    ++frameCount_;
  }
  // Relaxed order is enough, since the lines themselves are read under the mutex; a report missed
  // now is found by a later Advance.
  if (hasReports_.load(std::memory_order_relaxed)) {
    std::vector<std::string> lines;
    {
      // Only the swap is done under the lock, so the capture thread never waits for the log.
      std::lock_guard lock(reportMutex_);
      lines.swap(reports_);
      hasReports_ = false;
    }
    for (const auto& line : lines) Log::Error(line);
  }
  if (playing_ && lost_) {
    // The device went away: the texture keeps its last frame and stops.
    if (thread_.joinable()) thread_.join();
    playing_ = false;
    source_->Close();
    open_ = false;
    // Read without the lock because the thread that wrote it has been joined. stops_ does not
    // change, and Play can open the device again.
    problem_ = lostReason_;
  }
}

// ------------------------------------------------------------------ the camera service

CameraSettings LoadCameraSettings() {
  CameraSettings s;
  if (const char* device = std::getenv("SEEKER_CAMERA")) s.device = device;
  // Any other value leaves the defaults. With "ask", permission is missing until a request has
  // been made and the next Advance grants it.
  if (const char* permission = std::getenv("SEEKER_CAMERA_PERMISSION")) {
    std::string_view p = permission;
    if (p == "denied") s.permissionGranted = s.requestGrants = false;
    if (p == "granted") s.permissionGranted = s.requestGrants = true;
    if (p == "ask") {
      s.permissionGranted = false;
      s.requestGrants = true;
    }
  }
  return s;
}

HostCamera::~HostCamera() { ReleaseAll(); }

// Only marks the request; the answer comes in Advance, so HasPermission does not change during
// this call.
void HostCamera::RequestPermission() {
  ++counted_.permissionRequests;
  requestPending_ = true;
}

CameraCounts HostCamera::Counts() const {
  CameraCounts counts = counted_;
  for (const auto& t : textures_) {
    counts.starts += t->Starts();
    counts.stops += t->Stops();
  }
  return counts;
}

// Scripted names win over the device setting, which wins over the machine's own cameras. An empty
// path makes CreateTexture choose the test pattern.
std::vector<HostCamera::Listed> HostCamera::List() {
  std::vector<Listed> list;
  if (!settings_.devicesPresent) return list;
  if (!settings_.named.empty()) {
    for (const std::string& name : settings_.named) list.push_back({name, ""});
  } else if (settings_.device == "test") {
    list.push_back({kTestPatternName, ""});
  } else if (!settings_.device.empty()) {
    list.push_back({settings_.device, settings_.device});
  } else {
    for (auto& d : ListV4l2Devices()) list.push_back({d.name, d.path});
    if (list.empty()) list.push_back({kTestPatternName, ""});
  }
  return list;
}

std::vector<CameraDevice> HostCamera::Devices() {
  std::vector<CameraDevice> out;
  for (auto& l : List()) out.push_back({l.name, false});
  return out;
}

CameraTexture* HostCamera::CreateTexture(std::string_view deviceName, int requestedWidth, int requestedHeight,
                                         int requestedFps) {
  for (auto& l : List()) {
    if (l.name != deviceName) continue;
    auto source = l.path.empty() ? CreateTestPatternSource() : CreateV4l2Source(l.path);
    // textures_ owns the texture, so the returned pointer holds until ReleaseAll; growing the
    // vector moves the owners, not the textures. Capture starts only with Play.
    textures_.push_back(
        std::make_unique<HostCameraTexture>(l.name, requestedWidth, requestedHeight, requestedFps, std::move(source)));
    ++counted_.feeds;
    return textures_.back().get();
  }
  Log::Warning("Camera \"" + std::string(deviceName) + "\" is not listed");
  return nullptr;
}

void HostCamera::Advance() {
  if (requestPending_) {
    requestPending_ = false;
    if (settings_.requestGrants) settings_.permissionGranted = true;
  }
  for (auto& t : textures_) t->Advance();
}

void HostCamera::ReleaseAll() {
  // Added up before the textures are dropped, so Counts gives the same totals before and after.
  for (const auto& t : textures_) {
    counted_.starts += t->Starts();
    counted_.stops += t->Stops();
  }
  textures_.clear();
}

}  // namespace seeker
