#pragma once
// The device camera, a host service (`GetHost().Find<ICamera>()`): headless it is
// scripted, in the window the machine's cameras.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/kernel/assets.h"

namespace seeker {

/// A camera the device lists.
struct CameraDevice {
  std::string name;
  bool isFrontFacing = false;
};

/// A live camera image: RGBA pixels that the host refreshes between frames, on the
/// main thread, while it plays. It is a texture, so widgets and materials show it.
/// Owned by the camera service; handles to it read empty once the service drops it.
class CameraTexture : public Texture {
 public:
  CameraTexture(std::string deviceName, int width, int height, int fps)
      : Texture(std::move(deviceName), width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) *
                                                                                   height * 4)),
        requestedFps_(fps) {}
  /// The device this texture shows (also its asset name).
  const std::string& DeviceName() const { return Name(); }
  /// Frames per second asked for; the device grants what it can.
  int RequestedFps() const { return requestedFps_; }

  virtual void Play() = 0;
  virtual void Stop() = 0;
  virtual bool IsPlaying() const = 0;
  /// Frames delivered to the texture since it was created.
  std::int64_t FrameCount() const { return frameCount_; }
  /// Why the feed did not start or stopped by itself ("/dev/video0 is busy ..."); empty
  /// while it plays, and once a later Play starts it.
  const std::string& Problem() const { return problem_; }

 protected:
  std::int64_t frameCount_ = 0;
  std::string problem_;

 private:
  int requestedFps_;
};

/// The device camera: the user's permission and the devices.
class ICamera {
 public:
  virtual ~ICamera() = default;
  /// Asks the user for permission to use the camera; the answer comes later (not awaited).
  virtual void RequestPermission() = 0;
  /// Permission is granted now.
  virtual bool HasPermission() const = 0;
  /// The cameras of the device, in the device's order.
  virtual std::vector<CameraDevice> Devices() = 0;
  /// A new, stopped camera texture for the device of that name, asking for a size
  /// and frame rate; null when no such device is listed.
  virtual CameraTexture* CreateTexture(std::string_view deviceName, int requestedWidth, int requestedHeight,
                                       int requestedFps) = 0;
};

}  // namespace seeker
