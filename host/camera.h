#pragma once
// The camera headless and on Linux: the user's permission (a setting, or a
// scenario line), the device list (V4L2 devices, or a test-pattern camera when
// there is none or when asked for) and live camera textures. Each playing
// texture captures on its own thread and hands finished frames to the main
// thread through a FrameExchange, which never makes a frame wait.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "core/services/camera.h"
#include "core/services/device_state.h"
#include "core/services/gyroscope.h"

namespace seeker {

/// Hands RGBA frames from a capture thread to the main thread. The capture thread
/// fills Back() and publishes it; the main thread takes the newest published frame
/// by swapping buffers (no copy, no allocation once the buffers have their size).
class FrameExchange {
 public:
  /// Capture thread: the buffer to fill next.
  std::vector<std::uint8_t>& Back() { return back_; }
  /// Capture thread: publishes Back() as the newest frame (an untaken older one is dropped).
  void Publish(int width, int height);
  /// Main thread: if a frame was published since the last take, swaps it into `pixels`
  /// and gives its size. Returns false at once when there is none or the capture
  /// thread holds the lock.
  bool Take(std::vector<std::uint8_t>& pixels, int& width, int& height);

 private:
  std::mutex mutex_;
  std::vector<std::uint8_t> back_;
  std::vector<std::uint8_t> ready_;
  int readyWidth_ = 0;
  int readyHeight_ = 0;
  bool fresh_ = false;
};

/// Where a camera texture's frames come from; runs on the capture thread, except Open.
class CaptureSource {
 public:
  enum class Result { Frame, Timeout, Lost };
  virtual ~CaptureSource() = default;
  /// Opens the device at the requested size and rate; false with a reason when it cannot.
  virtual bool Open(int width, int height, int fps, std::string& error) = 0;
  /// Waits up to about 100 ms for the next frame and writes it into `rgba`.
  virtual Result Capture(std::vector<std::uint8_t>& rgba, int& width, int& height, std::string& error) = 0;
  virtual void Close() = 0;
};

/// Moving colour bars and a frame counter, paced at the requested rate.
std::unique_ptr<CaptureSource> CreateTestPatternSource();
/// A V4L2 device (through libv4l2, converted to RGBA).
std::unique_ptr<CaptureSource> CreateV4l2Source(std::string path);
/// The V4L2 capture devices of this machine: name "CARD (/dev/videoN)" and path.
struct V4l2Device {
  std::string name;
  std::string path;
};
std::vector<V4l2Device> ListV4l2Devices();
/// Draws frame number `frame` of the test pattern into `rgba` (width * height * 4 bytes).
void DrawTestPattern(std::vector<std::uint8_t>& rgba, int width, int height, std::int64_t frame);

class HostCameraTexture : public CameraTexture {
 public:
  /// The texture starts at the requested size, each side kept to 16..4096 pixels.
  HostCameraTexture(std::string deviceName, int requestedWidth, int requestedHeight, int fps,
                    std::unique_ptr<CaptureSource> source);
  ~HostCameraTexture() override;

  void Play() override;
  void Stop() override;
  bool IsPlaying() const override { return playing_; }

  /// The size the game asked for, as it asked (the texture's own size is what the device gives).
  int RequestedWidth() const { return requestedWidth_; }
  int RequestedHeight() const { return requestedHeight_; }
  /// Plays that found the feed stopped (whether the device then opened or not), and stops
  /// that found it playing; the feed's going with its level is neither.
  std::int64_t Starts() const { return starts_; }
  std::int64_t Stops() const { return stops_; }

  /// Main thread, between frames: takes the newest frame, writes the capture thread's
  /// reports to the log, and notices a camera that went away.
  void Advance();

 private:
  void CaptureLoop();
  void Report(std::string line);
  void StopCapture();

  int requestedWidth_;
  int requestedHeight_;
  std::int64_t starts_ = 0;
  std::int64_t stops_ = 0;

  std::unique_ptr<CaptureSource> source_;
  FrameExchange exchange_;
  std::thread thread_;
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> lost_{false};
  std::string lostReason_;  // under reportMutex_ until the capture thread is joined
  bool playing_ = false;
  bool open_ = false;
  std::mutex reportMutex_;
  std::atomic<bool> hasReports_{false};
  std::vector<std::string> reports_;
};

struct CameraSettings {
  /// Permission already granted when the game asks.
  bool permissionGranted = true;
  /// What the user answers to a request.
  bool requestGrants = true;
  /// The device has cameras at all (false: the list is empty).
  bool devicesPresent = true;
  /// "": the machine's V4L2 cameras, or the test pattern when there are none.
  /// "test": only the test pattern. A path: only that device.
  std::string device;
  /// When not empty, the device list instead: scripted cameras of these names, in this
  /// order, each showing the test pattern.
  std::vector<std::string> named;
};

/// What the game asked of the camera service since it was made (a run, a restart included).
struct CameraCounts {
  std::int64_t permissionRequests = 0;
  std::int64_t feeds = 0;  ///< textures created
  std::int64_t starts = 0;
  std::int64_t stops = 0;
};

/// Reads SEEKER_CAMERA (test, or a device path) and SEEKER_CAMERA_PERMISSION
/// (granted, denied) over the defaults.
CameraSettings LoadCameraSettings();

class HostCamera : public ICamera {
 public:
  static constexpr const char* kTestPatternName = "Test pattern";

  explicit HostCamera(CameraSettings settings) : settings_(std::move(settings)) {}
  ~HostCamera() override;

  void RequestPermission() override;
  bool HasPermission() const override { return settings_.permissionGranted; }
  std::vector<CameraDevice> Devices() override;
  CameraTexture* CreateTexture(std::string_view deviceName, int requestedWidth, int requestedHeight,
                               int requestedFps) override;

  CameraSettings& Settings() { return settings_; }
  /// Main thread, once per frame: answers a pending request, delivers frames.
  void Advance();
  /// Stops and drops every texture (the scene that used them is gone).
  void ReleaseAll();
  std::span<const std::unique_ptr<HostCameraTexture>> Textures() const { return textures_; }
  bool RequestPending() const { return requestPending_; }
  /// The counts so far, those of textures already dropped included.
  CameraCounts Counts() const;

 private:
  struct Listed {
    std::string name;
    std::string path;  // empty: the test pattern
  };
  std::vector<Listed> List();

  CameraSettings settings_;
  bool requestPending_ = false;
  std::vector<std::unique_ptr<HostCameraTexture>> textures_;
  // Counts of the service, and starts and stops of the textures it dropped.
  CameraCounts counted_;
};

}  // namespace seeker
