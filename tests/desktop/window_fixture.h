#pragma once
// A hidden window with a real GL context (the offscreen video driver unless the
// environment names another) and a world to draw. A machine that gives no context
// fails these tests, saying why: they are never skipped.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/lib/registry.h"
#include "core/components/input.h"
#include "host/desktop/front_end.h"
#include "host/world.h"

namespace seeker::testing {

class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    desktop::DesktopOptions options;
    options.hidden = true;
    options.vsync = false;
    window_ = desktop::DesktopFrontEnd::Open(options, openError_).release();
  }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(window_, nullptr) << "no GL context for the window tests: " << openError_;
    window_->Resize(540, 960);
    WorldOptions options;
    options.dataRoot = SEEKER_SOURCE_DIR;
    world = std::make_unique<World>(GameRegistry(), options);
  }
  void TearDown() override {
    if (window_) {
      window_->SetInspectorVisible(false);
      window_->SetTapRayCast(desktop::RayCastColliders);
      window_->SetGyroscopeSink(desktop::TurnScriptedGyroscope);
      window_->SetOverlayDrawer(desktop::DrawSceneOverlay);
      window_->ForgetWorld();
      // Input left over from the test must not reach the next one.
      window_->HandleEvents(*world);
    }
    world.reset();
  }

  desktop::DesktopFrontEnd& Window() { return *window_; }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) window_->Step(*world, 1.0f / 60);
  }
  /// The pixel at (x, y) from the top-left of a fresh drawing, as {r, g, b}.
  std::vector<int> Pixel(int x, int y) {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    window_->ReadPixels(*world, rgba, w, h);
    const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }

  std::unique_ptr<World> world;

  /// The move input as the scene's components read it in the last frame (the world clears
  /// the look drag after each frame).
  class InputProbe : public Component {
   public:
    static const ComponentType& StaticType() {
      static const ComponentType type = ComponentType::Builder<InputProbe>("InputProbe").Build();
      return type;
    }
    const ComponentType& GetType() const override { return StaticType(); }
    void OnFrame() override {
      if (const MoveInput* input = GetHost().Find<MoveInput>()) seen = *input;
    }
    MoveInput seen;
  };
  /// A probe on a fresh object of the scene running now.
  InputProbe& ProbeInput() { return world->GetScene().CreateObject("Input probe").AddComponent<InputProbe>(); }

 private:
  static inline desktop::DesktopFrontEnd* window_ = nullptr;
  static inline std::string openError_;
};

}  // namespace seeker::testing
