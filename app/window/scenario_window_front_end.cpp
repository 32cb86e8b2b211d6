// The window behind `seeker run --window`: the desktop front-end, as the window's
// scenario commands see it.

#include <memory>
#include <string>

#include "app/lib/scenario_window.h"
#include "host/desktop/front_end.h"

namespace seeker {

namespace {

// Adapts one desktop window to the ScenarioWindow interface: each override passes its arguments to
// the window and returns the window's own result, so no state is kept here besides the window
// itself.
class WindowFrontEnd final : public ScenarioWindow {
 public:
  // `window` must not be null, because the methods below use it unchecked;
  // OpenWindowScenarioFrontEnd returns before this point when opening fails.
  explicit WindowFrontEnd(std::unique_ptr<desktop::DesktopFrontEnd> window) : window_(std::move(window)) {}
  void Frame(World& world, float dt) override { window_->Step(world, dt); }
  // The world goes unnamed because ForgetWorld takes no argument. RunPlay makes the same call
  // while its World still exists, since there the World is destroyed before the window.
  void WorldGoing(World&) override { window_->ForgetWorld(); }
  void SetReplaying(bool replaying) override { window_->SetReplaying(replaying); }
  void Hold(World& world) override { window_->Hold(world); }

  bool Screenshot(World& world, const std::string& path, int& width, int& height) override {
    return window_->Screenshot(world, path, width, height);
  }
  void ReadPixels(World& world, std::vector<std::uint8_t>& rgba, int& width, int& height) override {
    window_->ReadPixels(world, rgba, width, height);
  }
  Vector2 ScreenSize() const override { return window_->ScreenSize(); }
  void Resize(int width, int height) override { window_->Resize(width, height); }
  void SetInspectorVisible(bool visible) override { window_->SetInspectorVisible(visible); }
  void PushMouseButton(bool down, Vector2 position) override { window_->PushMouseButton(down, position); }
  void PushMouseMotion(Vector2 position, Vector2 delta, bool held) override {
    window_->PushMouseMotion(position, delta, held);
  }
  void PushFinger(FingerKind kind, std::int64_t finger, Vector2 normalised) override {
    window_->PushFinger(kind, finger, normalised);
  }
  bool PushKey(std::string_view name, bool down) override { return window_->PushKey(name, down); }
  bool AttachVirtualController(std::string& error) override { return window_->AttachVirtualController(error); }
  void SetVirtualControllerAxis(int axis, float value) override { window_->SetVirtualControllerAxis(axis, value); }
  bool SetVirtualControllerButton(std::string_view name, bool down) override {
    return window_->SetVirtualControllerButton(name, down);
  }

 private:
  std::unique_ptr<desktop::DesktopFrontEnd> window_;
};

}  // namespace

// Returns null when the window does not open; `error` goes straight to Open, so the reason is
// whatever Open wrote there.
std::unique_ptr<ScenarioFrontEnd> OpenWindowScenarioFrontEnd(std::string& error) {
  desktop::DesktopOptions options;
  options.hidden = true;
  // Without vsync, presenting a frame does not wait for the display's refresh, so a scenario can
  // run faster than real time.
  options.vsync = false;
  auto window = desktop::DesktopFrontEnd::Open(options, error);
  if (!window) return nullptr;
  return std::make_unique<WindowFrontEnd>(std::move(window));
}

}  // namespace seeker
