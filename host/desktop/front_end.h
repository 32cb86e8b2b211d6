#pragma once
// The desktop front-end: a window shaped like a phone (SDL2, OpenGL 3.3 core), the
// game drawn into it, and a player's mouse, touch, keys and game controller turned
// into what the game reads (button presses, taps on objects, the move input).
//
// One frame (Step): the queued input events, the screen size and orientation and
// the move input handed to the world, the world's frame, then the scene, the
// widgets, the ads and the inspector drawn, and the frame shown.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/kernel/math.h"
#include "core/kernel/scene.h"
#include "host/world.h"

namespace seeker::desktop {

struct DesktopOptions {
  /// Window size in pixels: a phone's 9:16 by default.
  int width = 540;
  int height = 960;
  bool vsync = true;
  /// A hidden window still draws (scenario runs, benchmarks).
  bool hidden = false;
  /// Waits for the driver to finish every frame it shows, so that the driver's share of a
  /// frame is measured where it is spent (benchmarks); players leave it to the swap.
  bool waitForDriver = false;
  std::string title = "Seeker";
  /// The window's icon (a PNG file); none when empty or when the file does not read.
  std::string iconFile;
  /// TrueType font of the widgets' text (Debian package fonts-dejavu-core).
  std::string fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::string boldFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
};

/// Milliseconds of CPU time in the last frame's parts.
struct FrameTimings {
  double logicMs = 0;   ///< the world's frame (game logic)
  double submitMs = 0;  ///< building and submitting the draw calls (GL calls included)
  double batchMs = 0;   ///< of which: gathering, sorting and batching the scene's renderers
  int drawCalls = 0;    ///< the 3D scene's draw calls
  double driverMs = 0;  ///< the driver finishing the frame and showing it
};

/// Finds the scene object under a tap along a world-space ray (direction of unit length).
/// The default asks the collision world, as a tap headless does (the first collider hit);
/// the renderers' bounds serve scenes drawn without colliders.
using TapRayCast = SceneObject* (*)(Scene& scene, Vector3 origin, Vector3 direction, float maxDistance);
SceneObject* RayCastColliders(Scene& scene, Vector3 origin, Vector3 direction, float maxDistance);
SceneObject* RayCastRendererBounds(Scene& scene, Vector3 origin, Vector3 direction, float maxDistance);

/// Takes the virtual phone's rotation rate each frame, in radians a second about the phone's
/// x (right), y (up) and z (toward the player) axes: a game controller's gyroscope where one
/// reports, otherwise the right mouse button dragged (a screen's height is half a turn).
/// Called each frame the phone turns, and once more when it stops (a rate of zero).
/// The default turns the world's scripted gyroscope at that rate.
using GyroscopeSink = void (*)(World& world, Vector3 rotationRate);
void TurnScriptedGyroscope(World& world, Vector3 rotationRate);

/// Draws the scene's immediate-mode overlays (the gyroscope debug view) inside the frame's
/// Dear ImGui frame, in a window at the top left that takes the presses landing on it.
using OverlayDrawer = void (*)(Scene& scene);
/// The default: the components' overlay step through ImGui (labels as lines of text,
/// buttons as wide as the window, their heights those of the phone's reference canvas);
/// a button pressed returns true to the component that drew it. Drawn only while some
/// component drew something on the overlay in the last frame.
void DrawSceneOverlay(Scene& scene);

class DesktopFrontEnd {
 public:
  /// Opens the window and its GL context; null with the reason in `error` when it cannot.
  static std::unique_ptr<DesktopFrontEnd> Open(const DesktopOptions& options, std::string& error);
  ~DesktopFrontEnd();
  DesktopFrontEnd(const DesktopFrontEnd&) = delete;
  DesktopFrontEnd& operator=(const DesktopFrontEnd&) = delete;

  /// One whole frame of `unscaledDeltaTime` seconds (see above).
  void Step(World& world, float unscaledDeltaTime);
  /// Handles queued input events; the world sees them as a frame's input.
  void HandleEvents(World& world);
  /// Draws the world as it stands, without advancing it, into the back buffer.
  void Draw(World& world);
  /// Shows the back buffer.
  void Present();
  /// The pixels of a fresh Draw of the world: RGBA rows from the top.
  void ReadPixels(World& world, std::vector<std::uint8_t>& rgba, int& width, int& height);
  /// Writes a fresh Draw of the world as a PNG file; false when the file cannot be written.
  bool Screenshot(World& world, const std::string& path, int& width, int& height);
  /// Drawable size in pixels.
  Vector2 ScreenSize() const;
  /// Resizes the window (as a player dragging its edge would).
  void Resize(int width, int height);
  /// The player asked (F9) for the replay of the session so far; true once per ask.
  bool TakeReplayRequest() {
    const bool asked = replayRequested_;
    replayRequested_ = false;
    return asked;
  }
  /// The player closed the window or asked to quit.
  bool QuitRequested() const { return quit_; }
  const FrameTimings& Timings() const { return timings_; }
  void SetTapRayCast(TapRayCast rayCast) { tapRayCast_ = rayCast; }
  void SetGyroscopeSink(GyroscopeSink sink) { gyroscopeSink_ = sink; }
  void SetOverlayDrawer(OverlayDrawer drawer);
  void SetInspectorVisible(bool visible);
  bool InspectorVisible() const;
  /// A replay plays: the window's own input no longer reaches the game (only quitting and
  /// the inspector), and the device state is the script's.
  void SetReplaying(bool replaying) { replaying_ = replaying; }
  /// Shows the window on the world as it stands, without advancing it, the inspector open,
  /// until the player closes it (a replay stopped at the frame of a bug).
  void Hold(World& world);
  /// The world's uploaded textures belong to it: call before the world goes.
  void ForgetWorld();

  // Input as a player makes it: real SDL events pushed into the queue, handled by the
  // next HandleEvents. Positions are window pixels from the top-left corner.
  void PushMouseButton(bool down, Vector2 position);
  void PushRightButton(bool down, Vector2 position);
  void PushMouseMotion(Vector2 position, Vector2 delta, bool held);
  /// Positions are normalised (0..1 of the window), as a touch screen gives them.
  void PushFinger(int kind, std::int64_t finger, Vector2 normalised);
  /// A key by its SDL name ("W", "Up", "Return", "Tab", "F1"); false when no key has that name.
  bool PushKey(std::string_view name, bool down);
  /// Plugs in a virtual game controller (SDL's virtual joystick with a gamepad's layout), seen
  /// by the next HandleEvents as a player's would be; false with SDL's reason in `error`.
  bool AttachVirtualController(std::string& error);
  /// Sets a virtual controller's axis (SDL_GameControllerAxis order: left x, left y, right x,
  /// right y, ...) to -1..1, or a button (SDL_GameControllerButton order) down or up.
  void SetVirtualControllerAxis(int axis, float value);
  void SetVirtualControllerButton(int button, bool down);
  /// A button by SDL's name ("a", "b", "back", "dpup", "dpdown", ...); false when none has it.
  bool SetVirtualControllerButton(std::string_view name, bool down);

  struct Impl;

 private:
  explicit DesktopFrontEnd(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  FrameTimings timings_;
  TapRayCast tapRayCast_ = RayCastColliders;
  bool quit_ = false;
  bool waitForDriver_ = false;
  GyroscopeSink gyroscopeSink_ = TurnScriptedGyroscope;
  bool turning_ = false;
  bool replaying_ = false;
  bool replayRequested_ = false;
  void HandleReplayEvents();
};

/// Finger event kinds for PushFinger.
enum FingerKind { kFingerDown = 0, kFingerMotion = 1, kFingerUp = 2 };

}  // namespace seeker::desktop
