#pragma once
// `seeker run --window SCENARIO`: the scenario's frames run in a real window, with
// input handled and the frame drawn; the window's own commands (screenshot,
// expect-pixel, press, touch, drag, key, resize, inspector) act on it.
// The commands live with the runner; the window behind them lives in the window's
// module (app/window/), which a headless run never loads.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/lib/scenario.h"
#include "core/kernel/math.h"

namespace seeker {

/// What the window's scenario commands ask of the window. Positions are window pixels
/// from the top-left corner; input is queued and handled by the next frame.
class ScenarioWindow : public ScenarioFrontEnd {
 public:
  enum FingerKind { kFingerDown = 0, kFingerMotion = 1, kFingerUp = 2 };
  virtual bool Screenshot(World& world, const std::string& path, int& width, int& height) = 0;
  virtual void ReadPixels(World& world, std::vector<std::uint8_t>& rgba, int& width, int& height) = 0;
  virtual Vector2 ScreenSize() const = 0;
  virtual void Resize(int width, int height) = 0;
  virtual void SetInspectorVisible(bool visible) = 0;
  virtual void PushMouseButton(bool down, Vector2 position) = 0;
  virtual void PushMouseMotion(Vector2 position, Vector2 delta, bool held) = 0;
  virtual void PushFinger(FingerKind kind, std::int64_t finger, Vector2 normalised) = 0;
  virtual bool PushKey(std::string_view name, bool down) = 0;
  virtual bool AttachVirtualController(std::string& error) = 0;
  virtual void SetVirtualControllerAxis(int axis, float value) = 0;
  virtual bool SetVirtualControllerButton(std::string_view name, bool down) = 0;
};

/// Opens the window (hidden, 540 x 960); null with the reason in `error` when no GL context opens.
std::unique_ptr<ScenarioFrontEnd> OpenWindowScenarioFrontEnd(std::string& error);

}  // namespace seeker
