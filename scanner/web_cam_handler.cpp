/*
 * Opens the first listed camera and shows its feed on the texture widget of the same object.
 * OnCreate looks up the widget, then OnBeforeFirstFrame goes through permission, device list and
 * feed creation, and leaves early at the first step that fails. After such an exit wct stays
 * empty, which is what turns OnFrame, StartWebCam and StopWebCam into no-ops. The outcome is kept
 * as text in resultString, which is written at start and restart and again when a running feed
 * reports a problem.
 */
#include "scanner/web_cam_handler.h"

#include "core/kernel/log.h"

namespace seeker {

const ComponentType& WebCamHandler::StaticType() {
  static const ComponentType type = ComponentType::Builder<WebCamHandler>("WebCamHandler")
                                        .Field("iosFix", &WebCamHandler::iosFix)
                                        .Field("requestWidth", &WebCamHandler::requestWidth)
                                        .Field("requestHeight", &WebCamHandler::requestHeight)
                                        .Private("webcam", &WebCamHandler::webcam)
                                        .Private("texture", &WebCamHandler::texture)
                                        .Private("deviceName", &WebCamHandler::deviceName)
                                        .Private("wct", &WebCamHandler::wct)
                                        .Private("resultString", &WebCamHandler::resultString)
                                        .Private("update", &WebCamHandler::update)
                                        .Private("data", &WebCamHandler::data)
                                        .Private("baseRotation", &WebCamHandler::baseRotation)
                                        .Operation("StartWebCam", &WebCamHandler::StartWebCam)
                                        .Operation("StopWebCam", &WebCamHandler::StopWebCam)
                                        .Operation("DeviceNames", &WebCamHandler::DeviceNames)
                                        .Build();
  return type;
}

std::vector<std::string> WebCamHandler::DeviceNames() const {
  std::vector<std::string> names;
  for (const auto& d : devices) names.push_back(d.name);
  return names;
}

void WebCamHandler::OnCreate() {
  Instance.Set(this);
  texture = Owner().GetComponent<TextureWidget>();
}

void WebCamHandler::OnBeforeFirstFrame() {
  ICamera* camera = GetHost().Find<ICamera>();
  if (camera) camera->RequestPermission();
  // Permission is checked right after the request and not again later, so a grant that arrives
  // after this call does not open the camera in this run.
  if (!camera || !camera->HasPermission()) {
    resultString = "no permission!";
    return;
  }
  devices = camera->Devices();
  if (devices.empty()) {
    // Nothing to open: the widget keeps its picture, and the start and stop buttons do nothing.
    Log::Warning("WebCamHandler: the device lists no camera");
    return;
  }
  deviceName = devices.front().name;
  wct = camera->CreateTexture(deviceName, requestWidth, requestHeight, kRequestedFps);
  CameraTexture* feed = wct.Get();
  if (!feed) return;
  if (TextureWidget* widget = texture.Get()) {
    // The widget and its material each hold a texture reference, and both are pointed at the feed.
    widget->mainTexture = Handle<Texture>(feed);
    widget->material.mainTexture = Handle<Texture>(feed);
  }
  baseRotation = GetTransform().Rotation();
  feed->Play();
  ShowOutcome(*feed);
}

// A camera that does not start, or stops by itself, says so where the outcome is read.
void WebCamHandler::ShowOutcome(const CameraTexture& feed) {
  resultString = feed.Problem().empty() ? "no problems" : "camera failed: " + feed.Problem();
}

void WebCamHandler::OnFrame() {
  // The comparison with "no problems" lets a failure be recorded once, not on each following
  // frame. After a restart ShowOutcome sets the text anew, which arms this check again if the feed
  // reports no problem.
  if (CameraTexture* feed = wct.Get(); feed && !feed->Problem().empty() && resultString == "no problems") {
    ShowOutcome(*feed);
  }
}

// Without a feed (permission refused, or no camera) there is nothing to start or stop.
void WebCamHandler::StartWebCam() {
  if (CameraTexture* feed = wct.Get(); feed && !feed->IsPlaying()) {
    feed->Play();
    ShowOutcome(*feed);
  }
}

void WebCamHandler::StopWebCam() {
  if (CameraTexture* feed = wct.Get(); feed && feed->IsPlaying()) feed->Stop();
}

}  // namespace seeker
