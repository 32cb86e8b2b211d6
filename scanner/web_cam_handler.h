#pragma once
// The live image of the phone's camera on a texture widget: asks for camera
// permission, opens the first listed camera at 320 x 240 and 24 frames per
// second and starts it before its first frame. StartWebCam and StopWebCam
// restart and stop the feed.

#include <string>
#include <vector>

#include "core/components/widgets.h"
#include "core/kernel/scene.h"
#include "core/kernel/slot.h"
#include "core/services/camera.h"
#include "core/services/device_state.h"
#include "core/services/gyroscope.h"

namespace seeker {

class WebCamHandler : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  static inline InstanceSlot<WebCamHandler> Instance;
  static constexpr int kRequestedFps = 24;

  bool iosFix = false;
  int requestWidth = 320;
  int requestHeight = 240;

  /// Starts the feed if it is not running.
  void StartWebCam();
  /// Stops the feed if it is running.
  void StopWebCam();

  CameraTexture* Feed() const { return wct.Get(); }
  const std::string& ResultString() const { return resultString; }

  void OnCreate() override;
  void OnBeforeFirstFrame() override;
  void OnFrame() override;

 private:
  void ShowOutcome(const CameraTexture& feed);
  void IOSFix() {}
  void SwitchOffIfWP8() {}

  Handle<CameraTexture> webcam;
  Handle<TextureWidget> texture;
  std::vector<CameraDevice> devices;
  std::string deviceName;
  Handle<CameraTexture> wct;
  std::string resultString;
  bool update = false;
  std::vector<int> data;
  Quaternion baseRotation{0, 0, 0, 0};
  // The device names of `devices`, for scenarios and inspectors.
  std::vector<std::string> DeviceNames() const;
};

}  // namespace seeker
