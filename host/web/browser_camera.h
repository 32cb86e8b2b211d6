#pragma once
// The camera in a browser, through getUserMedia. The game's permission test is the
// browser's permission state for the camera ("granted"); a request is a getUserMedia
// call, which shows the browser's prompt when the state is "prompt" and fails at once
// when it is "denied". The device list is the browser's video inputs with the back
// cameras first. A playing texture takes the video's newest frame between frames.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/services/camera.h"
#include "core/services/device_state.h"
#include "core/services/gyroscope.h"

namespace seeker::web {

class BrowserCameraTexture : public CameraTexture {
 public:
  BrowserCameraTexture(int slot, std::string deviceName, int width, int height, int fps);
  ~BrowserCameraTexture() override;
  void Play() override;
  void Stop() override;
  bool IsPlaying() const override { return playing_; }
  /// Copies the video's newest frame into the pixels, at the size the camera granted.
  void Advance();

 private:
  int slot_;
  bool playing_ = false;
};

class BrowserCamera : public ICamera {
 public:
  void RequestPermission() override;
  bool HasPermission() const override;
  std::vector<CameraDevice> Devices() override;
  CameraTexture* CreateTexture(std::string_view deviceName, int requestedWidth, int requestedHeight,
                               int requestedFps) override;

  /// Once per frame: frames into the playing textures.
  void Advance();
  /// Stops and drops every texture (the scene that used them is gone).
  void ReleaseAll() { textures_.clear(); }

 private:
  std::vector<std::unique_ptr<BrowserCameraTexture>> textures_;
  int nextSlot_ = 1;
};

}  // namespace seeker::web
