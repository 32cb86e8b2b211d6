/*
 * Runs the desktop window: it turns SDL mouse, touch, key and controller events into the world's
 * input, steps the world and puts the picture on screen. Step ties it together: events first
 * gather into Impl (held pointers, keys, look and tilt drags), WriteMoveInput and TiltRate turn
 * them into this frame's input, then come world.Frame, Draw and Present. Presses are tested
 * against the button and joystick areas that the screen renderer reports, and taps that hit
 * neither become ray casts into the scene. Open must succeed before anything else, since the
 * renderers need its GL context. The Push and virtual controller methods feed scripted input in
 * through SDL itself, so it takes the same path as a player's.
 */
#include "host/desktop/front_end.h"

#include <SDL2/SDL.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include "core/components/input.h"
#include "core/components/physics.h"
#include "core/components/render.h"
#include "core/kernel/log.h"
#include "core/services/device_state.h"
#include "core/services/preferences.h"
#include "host/desktop/gl.h"
#include "host/desktop/inspector.h"
#include "host/desktop/scene_renderer.h"
#include "host/desktop/screen_renderer.h"
#include "host/desktop/theme.h"
#include "host/replay.h"

namespace seeker::desktop {

namespace {

using Clock = std::chrono::steady_clock;
// Milliseconds from a to b as a fraction, so that stages shorter than a millisecond still show in
// the timings; negative if b is earlier.
double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Compared as a squared distance from where the press began, in drawable pixels: an offset of (8,
// 8) gives 128 against 144 and is still a tap, (9, 9) gives 162 and is not.
constexpr float kTapSlop = 12;           // pixels a press may move and still be a tap
constexpr float kKeyLookRate = 0.5f;     // screen heights a second, from keys or a stick
// The move input's look is in degrees: a drag across the screen's height turns the view half round.
constexpr float kLookDegreesPerScreenHeight = 180;
// A fraction of a stick's full deflection, measured on the length of both axes together rather
// than on each axis.
constexpr float kStickDeadZone = 0.2f;
constexpr Color kClearColor{0.05f, 0.06f, 0.09f, 1};
// Lets the mouse share the pointer table with fingers: it is stored under this touch id with
// finger 0, and looked up again by the same pair.
constexpr SDL_TouchID kMousePointer = -1;

// Shortens v to max and keeps its direction: (3, 4) with max 1 has length 5 and becomes (0.6,
// 0.8). A vector within the limit comes back unchanged, so a half-pushed stick stays half-pushed.
Vector2 ClampLength(Vector2 v, float max) {
  const float len = std::sqrt(v.SqrMagnitude());
  return len > max && len > 0 ? v * (max / len) : v;
}

// Intersects the ray's ranges within the three pairs of box faces; the ray hits if a common range
// remains. On x, origin 0, direction 2 and a box from 4 to 6 give the range 2 to 3. The result t
// counts in lengths of d, so it is a distance only for a unit direction. As lo starts at 0, a box
// behind the origin is missed and an origin inside the box gives t = 0.
bool RayHitsBox(Vector3 o, Vector3 d, const Bounds& b, float& t) {
  float lo = 0, hi = INFINITY;
  const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z};
  const float mins[3] = {b.min.x, b.min.y, b.min.z}, maxs[3] = {b.max.x, b.max.y, b.max.z};
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to these faces never crosses them, so dividing would be meaningless: it
    // misses if it starts outside them, and otherwise this axis sets no limit.
    if (std::fabs(ds[i]) < 1e-8f) {
      if (os[i] < mins[i] || os[i] > maxs[i]) return false;
      continue;
    }
    float a = (mins[i] - os[i]) / ds[i], c = (maxs[i] - os[i]) / ds[i];
    // A ray running towards the negative side meets the max face first; the swap keeps a as the
    // entry and c as the exit.
    if (a > c) std::swap(a, c);
    lo = std::max(lo, a);
    hi = std::min(hi, c);
    if (lo > hi) return false;
  }
  t = lo;
  return true;
}

}  // namespace

// Picks by collider. Without a physics service, a hit, or a collider in the hit, the answer is
// null, which callers take as a tap on nothing.
SceneObject* RayCastColliders(Scene& scene, Vector3 origin, Vector3 direction, float maxDistance) {
  IPhysics* physics = scene.GetHost().Find<IPhysics>();
  RaycastHit hit;
  if (!physics || !physics->Raycast(origin, direction, maxDistance, hit) || !hit.collider) return nullptr;
  return &hit.collider->Owner();
}

// Splits a rotation vector in radians per second into a unit axis and a speed in degrees: (0,
// pi/2, 0) becomes the y axis at 90 degrees per second. A zero rate has no direction, so the up
// axis stands in to avoid dividing by zero. The turn goes to the recorder, if there is one, with
// the same values the gyroscope gets.
void TurnScriptedGyroscope(World& world, Vector3 rotationRate) {
  const float radians = std::sqrt(rotationRate.SqrMagnitude());
  const Vector3 axis = radians > 0 ? rotationRate * (1 / radians) : Vector3::Up();
  const float degreesPerSecond = radians * 180 / kPi;
  if (ReplayRecorder* recorder = world.Recorder()) recorder->GyroTurn(axis, degreesPerSecond);
  world.Gyroscope().SetTurn(axis, degreesPerSecond);
}

// Picks by the world bounds of active renderers, so it needs no colliders, but a ray through an
// empty corner of a box counts as a hit. It takes the same arguments as RayCastColliders. The
// nearest box wins; at equal distance the first one found stays, and a box exactly at maxDistance
// is not hit. The direction should have unit length for maxDistance to be in world units.
SceneObject* RayCastRendererBounds(Scene& scene, Vector3 origin, Vector3 direction, float maxDistance) {
  SceneObject* best = nullptr;
  float bestT = maxDistance;
  for (Component* c : scene.AllComponents()) {
    // The type test must come before the static_cast below, which checks nothing itself.
    if (!c->IsAlive() || !c->IsActiveAndEnabled() || !c->GetType().IsA(Renderer::StaticType())) continue;
    float t = 0;
    if (RayHitsBox(origin, direction, static_cast<const Renderer&>(*c).WorldBounds(), t) && t < bestT) {
      bestT = t;
      best = &c->Owner();
    }
  }
  return best;
}

// The window, its GL objects and the input state carried between frames. Buttons are kept as
// handles and resolved at each use, because a button can vanish between its press and its release.
struct DesktopFrontEnd::Impl {
  // What a press does is settled in Down and kept until its release, so a look drag that wanders
  // over a button does not press it. None marks a press that is tracked but has no effect, such as
  // one on an ad away from its close button.
  enum class Role { None, Press, Joystick, Look, AdClose };
  struct Pointer {
    bool down = false;
    SDL_TouchID touch = 0;
    SDL_FingerID finger = 0;
    Role role = Role::None;
    Handle<Button> button;
    Vector2 start, last;
    bool moved = false;
  };

  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::unique_ptr<SceneRenderer> scene;
  std::unique_ptr<ScreenRenderer> screen;
  std::unique_ptr<Inspector> inspector;
  bool inspectorVisible = false;
  // One slot for each held finger or mouse press; a slot with down false is free. When all are
  // taken, Down ignores further presses.
  std::array<Pointer, 11> pointers;
  // What the screen renderer is told to show: the pressed, focused and released buttons and the
  // on-screen stick. WriteMoveInput also reads the stick's thumb from here.
  ScreenInputState shown;
  Handle<Button> focus;
  // The button clicked last, shown pressed for a moment after its release.
  Handle<Button> released;
  // Seconds left of that pressed look. Step counts it down, and below zero simply means it is
  // over.
  float releasedShownFor = 0;
  // Look drags summed since the last WriteMoveInput, as fractions of the screen's height. Several
  // motion events in one frame add up, and reading the sum clears it.
  Vector2 lookDrag;
  bool keys[8] = {};  // up down left right, look up down left right
  SDL_GameController* controller = nullptr;
  SDL_Joystick* virtualController = nullptr;
  // The last orientation acted on, so that the window is turned once for each change and the
  // player may resize it freely afterwards.
  ScreenOrientation appliedOrientation = ScreenOrientation::Portrait;
  OverlayDrawer overlay = DrawSceneOverlay;
  // The virtual phone's tilt: a controller's gyroscope, or the right mouse button dragged.
  Vector3 controllerRate;
  bool controllerGyro = false;
  // True while the right mouse button is down; mouse motion then adds to tiltDrag until TiltRate
  // uses it up.
  bool tilting = false;
  Vector2 tiltDrag;
  // Without vsync from the driver, frames are paced to this many seconds.
  double minFrameSeconds = 0;
  Clock::time_point lastPresent = Clock::now();
  Clock::time_point lastFrame = Clock::now();
  float lastFrameSeconds = 0;

  // The drawable's size in pixels, the unit that presses, the viewport and button areas share. It
  // is read from SDL each time, so a resize needs no event of its own.
  Vector2 Size() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
  }
  // Window coordinates to drawable pixels (they differ on high-density screens).
  Vector2 ToPixels(float x, float y) const {
    // With a window 800 wide and a drawable 1600 wide, x = 100 becomes 200. The lower limit of 1
    // guards the division when the window reports no size.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    const Vector2 size = Size();
    return {x * size.x / std::max(ww, 1), y * size.y / std::max(wh, 1)};
  }

  // Null means the press never got a slot or has already ended; callers then drop the event.
  Pointer* Find(SDL_TouchID touch, SDL_FingerID finger) {
    for (Pointer& p : pointers)
      if (p.down && p.touch == touch && p.finger == finger) return &p;
    return nullptr;
  }

  // Takes a free slot and decides the press's role, in order of precedence: ad, button, joystick,
  // then looking around. Whatever claims the press first keeps it from the rest.
  void Down(World& world, SDL_TouchID touch, SDL_FingerID finger, Vector2 at) {
    Pointer* slot = nullptr;
    for (Pointer& p : pointers)
      if (!p.down) slot = slot ? slot : &p;
    if (!slot) return;
    *slot = Pointer{true, touch, finger, Role::None, {}, at, at, false};
    const AdOverlay& ads = screen->Ads();
    if (world.AdService().Shown()) {
      // A full-screen ad takes every press; only its close button does something.
      if (ads.fullScreen && ads.close.Contains(at)) slot->role = Role::AdClose;
      return;
    }
    const auto& buttons = screen->Buttons();
    // Buttons are listed in drawing order, so going backwards finds the topmost one where several
    // overlap. Handles that no longer resolve are skipped.
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
      if (Button* b = it->button.Get(); b && it->rect.Contains(at)) {
        slot->role = Role::Press;
        slot->button = it->button;
        shown.pressed = b;
        return;
      }
    if (screen->JoystickShown() && screen->JoystickRect().Contains(at)) {
      slot->role = Role::Joystick;
      shown.joystickHeld = true;
      // The stick centres itself under the finger wherever in its area the press lands, so it
      // starts at rest and joystickThumb is the offset from that point.
      shown.joystickCenter = at;
      shown.joystickThumb = {};
      return;
    }
    slot->role = Role::Look;
  }

  void Move(Pointer& p, Vector2 at) {
    const Vector2 size = Size();
    // Once set, moved stays set: a drag that comes back to its starting point is not a tap.
    if (Vector2{at.x - p.start.x, at.y - p.start.y}.SqrMagnitude() > kTapSlop * kTapSlop) p.moved = true;
    if (p.role == Role::Joystick) {
      shown.joystickThumb = ClampLength(at - shown.joystickCenter, screen->JoystickRadius());
    } else if (p.role == Role::Look) {
      // Both axes are divided by the height, so the same distance in pixels turns the view equally
      // far either way. Screen y grows downwards, hence the minus: dragging up gives a positive
      // look.
      lookDrag += Vector2{(at.x - p.last.x) / size.y, -(at.y - p.last.y) / size.y};
    }
    p.last = at;
  }

  // Does nothing when no ad is shown, so it can hang on keys and buttons unconditionally. A
  // rewarded ad counts as watched once kRewardedVideoSeconds have passed since it came up; closing
  // it earlier takes the other branch. The recorder is told before the ad changes, so anything the
  // change sets off is recorded after it.
  void CloseAd(World& world) {
    TestMediationService& ads = world.AdService();
    const auto& shownAd = ads.Shown();
    if (!shownAd) return;
    if (shownAd->format == MediationAdFormat::Rewarded) {
      const bool watched = ads.Now() - shownAd->since >= kRewardedVideoSeconds;
      if (ReplayRecorder* recorder = world.Recorder()) recorder->AdAction(watched ? "ad-watch" : "ad-close");
      if (watched)
        ads.WatchRewardedToEnd();
      else
        ads.CloseRewardedEarly();
    } else {
      if (ReplayRecorder* recorder = world.Recorder()) recorder->AdAction("ad-hide");
      ads.HideShownInterstitial();
    }
  }

  void Up(World& world, Pointer& p, Vector2 at, TapRayCast rayCast) {
    // The release position counts as a last movement, so a jump between the final motion event and
    // the release can still make the press a drag.
    Move(p, at);
    p.down = false;
    // A full-screen ad that came up while the press was held takes its release: the
    // game behind it is neither clicked nor tapped.
    const bool behindAd = world.AdService().Shown().has_value();
    switch (p.role) {
      case Role::Press:
        // Another finger may have pressed a different button since; its highlight must stay.
        if (shown.pressed == p.button.Get()) shown.pressed = nullptr;
        if (behindAd) break;
        // The button must still be on screen and the release must lie inside its area, so sliding
        // off before letting go cancels the click.
        for (const ButtonSpot& spot : screen->Buttons())
          if (Button* b = spot.button.Get(); b && b == p.button.Get() && spot.rect.Contains(at)) {
            ShowReleased(spot.button);
            if (ReplayRecorder* recorder = world.Recorder()) recorder->Click(*b);
            b->Click();
            break;
          }
        break;
      case Role::AdClose:
        if (screen->Ads().close.Contains(at)) CloseAd(world);
        break;
      case Role::Joystick:
        shown.joystickHeld = false;
        shown.joystickThumb = {};
        break;
      case Role::Look:
        if (!p.moved && !behindAd) {
          Vector3 origin, direction;
          const Vector2 size = Size();
          const CameraView view = MainCameraView(world.GetScene(), size.x / std::max(size.y, 1.0f));
          ScreenRay(view, at, size, origin, direction);
          // Window pixels count from the top and the pointer position from the bottom: y = 100 on
          // a 720 pixel screen becomes 620. It is set before the tap is delivered, so handlers
          // that read it see this tap's position.
          world.Pointer().position = {at.x, size.y - at.y};
          SceneObject* hit = rayCast(world.GetScene(), origin, direction, view.farClip);
          // A tap that hits nothing is recorded too, with a null object, though no object is
          // notified.
          if (ReplayRecorder* recorder = world.Recorder()) recorder->Tap(hit, world.Pointer().position);
          if (hit) world.GetScene().NotifyTapRelease(*hit);
        }
        break;
      case Role::None: break;
    }
  }

  // Moves keyboard focus over the interactable buttons in drawing order.
  void MoveFocus(int step) {
    const auto& buttons = screen->Buttons();
    if (buttons.empty()) {
      focus.Reset();
      return;
    }
    int at = -1;
    for (std::size_t i = 0; i < buttons.size(); ++i)
      if (buttons[i].button.Get() == focus.Get()) at = static_cast<int>(i);
    const int n = static_cast<int>(buttons.size());
    // With no focus yet, stepping forwards starts at the first button and backwards at the last.
    // Otherwise it wraps round: of 3 buttons, 2 + 1 gives 0, and 0 - 1 gives 2. The extra + n is
    // needed because C++ leaves -1 % 3 at -1.
    at = at < 0 ? (step > 0 ? 0 : n - 1) : ((at + step) % n + n) % n;
    focus = buttons[static_cast<std::size_t>(at)].button;
  }

  // The keyboard's and controller's click. A shown ad comes first, so the focused button behind it
  // cannot be clicked; without a focus on a listed button nothing happens.
  void PressFocused(World& world) {
    if (world.AdService().Shown()) {
      CloseAd(world);
      return;
    }
    for (const ButtonSpot& spot : screen->Buttons())
      if (Button* b = spot.button.Get(); b && b == focus.Get()) {
        ShowReleased(spot.button);
        if (ReplayRecorder* recorder = world.Recorder()) recorder->Click(*b);
        b->Click();
        return;
      }
  }

  void ShowReleased(const Handle<Button>& button) {
    released = button;
    releasedShownFor = theme::kPressShownSeconds;
  }

  // Keeps the state of the move and look keys for WriteMoveInput and acts at once on the others.
  // Slots 0 to 3 move and 4 to 7 look, in the order of the keys field.
  void Key(World& world, const SDL_KeyboardEvent& e) {
    const bool down = e.type == SDL_KEYDOWN;
    const bool stick = screen->JoystickShown();
    int held = -1;
    switch (e.keysym.sym) {
      case SDLK_w: case SDLK_UP: held = 0; break;
      case SDLK_s: case SDLK_DOWN: held = 1; break;
      case SDLK_a: case SDLK_LEFT: held = 2; break;
      case SDLK_d: case SDLK_RIGHT: held = 3; break;
      case SDLK_i: held = 4; break;
      case SDLK_k: held = 5; break;
      case SDLK_j: held = 6; break;
      case SDLK_l: held = 7; break;
      default: break;
    }
    // Must come before the return for releases, or a key let go would stay held.
    if (held >= 0) keys[held] = down;
    if (!down) return;
    // Without a joystick on screen, the move keys walk the focus instead.
    if (held >= 0 && held < 4 && !stick && !e.repeat) MoveFocus(held == 0 || held == 2 ? -1 : 1);
    switch (e.keysym.sym) {
      case SDLK_TAB: MoveFocus((e.keysym.mod & KMOD_SHIFT) ? -1 : 1); break;
      case SDLK_RETURN: case SDLK_KP_ENTER: case SDLK_SPACE:
        if (!e.repeat) PressFocused(world);
        break;
      case SDLK_ESCAPE: CloseAd(world); break;
      case SDLK_F1: case SDLK_BACKQUOTE:
        if (!e.repeat) inspectorVisible = !inspectorVisible;
        break;
      default: break;
    }
  }

  void ControllerButton(World& world, const SDL_ControllerButtonEvent& e) {
    if (e.type != SDL_CONTROLLERBUTTONDOWN) return;
    switch (e.button) {
      case SDL_CONTROLLER_BUTTON_A: PressFocused(world); break;
      case SDL_CONTROLLER_BUTTON_B: CloseAd(world); break;
      case SDL_CONTROLLER_BUTTON_DPAD_UP: case SDL_CONTROLLER_BUTTON_DPAD_LEFT: MoveFocus(-1); break;
      case SDL_CONTROLLER_BUTTON_DPAD_DOWN: case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: MoveFocus(1); break;
      case SDL_CONTROLLER_BUTTON_BACK: inspectorVisible = !inspectorVisible; break;
      default: break;
    }
  }

  // A controller stick as a vector of length 0 to 1 with up positive; SDL counts down as positive.
  // A deflection of (0.1, 0.1) has length 0.14 and falls in the dead zone. SDL's lowest value,
  // -32768, lands just beyond -1, which the clamp also catches. No controller reads as a stick at
  // rest.
  Vector2 Stick(SDL_GameControllerAxis x, SDL_GameControllerAxis y) const {
    if (!controller) return {};
    Vector2 v{SDL_GameControllerGetAxis(controller, x) / 32767.0f, -SDL_GameControllerGetAxis(controller, y) / 32767.0f};
    return v.SqrMagnitude() < kStickDeadZone * kStickDeadZone ? Vector2{} : ClampLength(v, 1);
  }

  // This frame's turn as radians per second about the phone's axes. A drag as long as the screen
  // is high means half a turn, and dividing by dt makes it a rate: 36 of 720 pixels is 0.157
  // radians, over 0.02 s about 7.9 per second. A controller's gyroscope replaces the mouse, but
  // the drag is cleared either way so that it cannot build up.
  Vector3 TiltRate(float dt) {
    const Vector2 size = Size();
    // Dragging up tips the top of the phone away (about +x); right turns it about +y.
    const Vector3 drag{-tiltDrag.y / std::max(size.y, 1.0f) * kPi, tiltDrag.x / std::max(size.y, 1.0f) * kPi, 0};
    tiltDrag = {};
    if (controllerGyro) return controllerRate;
    return dt > 0 ? drag * (1 / dt) : Vector3{};
  }

  // The move input of this frame: the on-screen stick, the keys and a controller's sticks.
  void WriteMoveInput(World& world, float dt) {
    Vector2 move;
    // A full-screen ad stops the walk the stick held (the keys and pads go on as pressed).
    if (shown.joystickHeld && screen->JoystickRadius() > 0 && !world.AdService().Shown())
      move += Vector2{shown.joystickThumb.x, -shown.joystickThumb.y} * (1 / screen->JoystickRadius());
    // Opposite keys held together cancel out.
    move += Vector2{static_cast<float>(keys[3] - keys[2]), static_cast<float>(keys[0] - keys[1])};
    move += Stick(SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY);
    // A drag is already an amount of turning, while keys and sticks are rates and need dt. A look
    // key held for one second adds 0.5 screen heights, which is 90 degrees.
    Vector2 look = lookDrag;
    look += Vector2{static_cast<float>(keys[7] - keys[6]), static_cast<float>(keys[4] - keys[5])} * (kKeyLookRate * dt);
    look += Stick(SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY) * (kKeyLookRate * dt);
    lookDrag = {};
    // Stick, keys and controller add up, so the sum is limited to full speed; W and D together
    // give a length of 1, not 1.41. The look has no such limit.
    world.Input().move = ClampLength(move, 1);
    world.Input().look = look * kLookDegreesPerScreenHeight;
  }

  // The screen size goes to the device state; an orientation the game sets turns the window.
  void FeedDevice(World& world) {
    DeviceState& device = world.Device();
    const ScreenOrientation wanted = device.orientation;
    if (wanted != appliedOrientation && wanted != ScreenOrientation::AutoRotation) {
      appliedOrientation = wanted;
      const bool landscape = wanted == ScreenOrientation::LandscapeLeft || wanted == ScreenOrientation::LandscapeRight;
      int w = 0, h = 0;
      SDL_GetWindowSize(window, &w, &h);
      // Swaps the sides only if the window has the wrong shape; one that is already landscape
      // keeps its size.
      if (landscape != (w > h)) SDL_SetWindowSize(window, h, w);
    }
    const Vector2 size = Size();
    device.screenWidth = static_cast<int>(size.x);
    device.screenHeight = static_cast<int>(size.y);
    // Before the frame, so that what the cameras see in it (visibility) has the screen's shape.
    const float aspect = size.x / std::max(size.y, 1.0f);
    for (Camera* camera : world.Cameras().cameras) camera->aspect = aspect;
  }
};

DesktopFrontEnd::DesktopFrontEnd(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

namespace {
// The icon the desktop shows for the window (its title bar, the task switcher).
void SetWindowIcon(SDL_Window* window, const std::string& file) {
  if (file.empty()) return;
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4);
  if (!pixels) {
    Log::Info("Window: no icon (" + file + " does not read)");
    return;
  }
  // The surface borrows the pixels instead of copying them, so they may be freed only after the
  // surface is; SDL_SetWindowIcon keeps its own copy.
  if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32)) {
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  }
  stbi_image_free(pixels);
}
}  // namespace

// Sets up in the order SDL demands: hints before SDL_Init, GL attributes before the window, the
// context before the renderers. On failure it returns null with the reason in error, after undoing
// the steps that had succeeded.
std::unique_ptr<DesktopFrontEnd> DesktopFrontEnd::Open(const DesktopOptions& options, std::string& error) {
  // A touch is a touch, a click a click: no synthesised twins.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
  // A hidden window (scenario runs, tests) never has the focus that controller input needs.
  if (options.hidden) SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("no video (SDL: ") + SDL_GetError() + ")";
    return nullptr;
  }
  // Controllers are optional: a machine without the subsystem still plays.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    Log::Info(std::string("Window: no game controllers (") + SDL_GetError() + ")");
#ifdef SEEKER_GLES
  // OpenGL ES 3.0: WebGL 2 in a browser.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  // An opaque canvas: what the game blends must not let the page behind it show through.
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
  // Two buffers, so that a frame is seen only when Present swaps it in, and depth bits for the
  // scene's 3D drawing.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  auto impl = std::make_unique<Impl>();
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
  impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  options.width, options.height, flags);
  if (!impl->window) {
    error = std::string("cannot open a window (SDL: ") + SDL_GetError() + ")";
    SDL_Quit();
    return nullptr;
  }
  SetWindowIcon(impl->window, options.iconFile);
  impl->context = SDL_GL_CreateContext(impl->window);
  if (!impl->context) {
    error = std::string("cannot get an OpenGL 3.3 core context (SDL: ") + SDL_GetError() + ")";
    SDL_DestroyWindow(impl->window);
    SDL_Quit();
    return nullptr;
  }
  SDL_GL_MakeCurrent(impl->window, impl->context);
  if (options.vsync) {
    // -1 asks for adaptive vsync, where a late frame is shown at once; drivers that refuse it get
    // plain vsync.
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    // Some drivers accept vsync and still return at once: never run faster than the display.
    SDL_DisplayMode mode{};
    const int hz = SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    // A little under one refresh, so that working vsync sets the pace and Present adds no delay of
    // its own: at 60 Hz this is 15 ms against a refresh of 16.7 ms.
    impl->minFrameSeconds = 0.9 / hz;
  } else {
    SDL_GL_SetSwapInterval(0);
  }
  try {
    impl->scene = std::make_unique<SceneRenderer>();
    impl->screen = std::make_unique<ScreenRenderer>(options.fontFile.c_str(), options.boldFontFile.c_str());
  } catch (const std::exception& e) {
    error = e.what();
    // The renderers must go while the GL context still exists; one may have been built before the
    // other threw.
    impl->scene.reset();
    impl->screen.reset();
    SDL_GL_DeleteContext(impl->context);
    SDL_DestroyWindow(impl->window);
    SDL_Quit();
    return nullptr;
  }
  std::unique_ptr<DesktopFrontEnd> front(new DesktopFrontEnd(std::move(impl)));
  front->waitForDriver_ = options.waitForDriver;
  return front;
}

// Frees in reverse order of need: what uses GL first, then the controllers, the context and the
// window, and SDL itself last.
DesktopFrontEnd::~DesktopFrontEnd() {
  impl_->inspector.reset();
  impl_->scene.reset();
  impl_->screen.reset();
  if (impl_->controller) SDL_GameControllerClose(impl_->controller);
  if (impl_->virtualController) SDL_JoystickClose(impl_->virtualController);
  SDL_GL_DeleteContext(impl_->context);
  SDL_DestroyWindow(impl_->window);
  SDL_Quit();
}

// Both renderers let go of their textures, while the window, the context and the input state stay.
void DesktopFrontEnd::ForgetWorld() {
  impl_->scene->ForgetTextures();
  impl_->screen->ForgetTextures();
}

Vector2 DesktopFrontEnd::ScreenSize() const { return impl_->Size(); }

// Takes window coordinates, whereas ScreenSize answers in drawable pixels; on a high-density
// screen the two differ.
void DesktopFrontEnd::Resize(int width, int height) { SDL_SetWindowSize(impl_->window, width, height); }

void DesktopFrontEnd::SetInspectorVisible(bool visible) { impl_->inspectorVisible = visible; }
bool DesktopFrontEnd::InspectorVisible() const { return impl_->inspectorVisible; }

// Keeps the window open on the world as it stands: it is drawn over and over but world.Frame is
// not called, so nothing in it advances. It returns once the player quits. The replaying flag
// stays set afterwards, so a later Step would still ignore the window's game input.
void DesktopFrontEnd::Hold(World& world) {
  Impl& m = *impl_;
  // Offscreen (tests, CI) nobody could close it.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy") return;
  SDL_ShowWindow(m.window);
  m.inspectorVisible = true;
  replaying_ = true;
  while (!quit_) {
    HandleReplayEvents();
    Draw(world);
    Present();
    SDL_Delay(15);
  }
}

// Empties the whole event queue but heeds only quitting and the inspector's keys; other input is
// thrown away, not saved for later.
void DesktopFrontEnd::HandleReplayEvents() {
  Impl& m = *impl_;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (m.inspector && m.inspector->ProcessEvent(e)) continue;
    if (e.type == SDL_QUIT) quit_ = true;
    if (e.type == SDL_KEYDOWN && !e.key.repeat && (e.key.keysym.sym == SDLK_F1 || e.key.keysym.sym == SDLK_BACKQUOTE))
      m.inspectorVisible = !m.inspectorVisible;
  }
}

// Drains SDL's queue into Impl's state. Clicks and taps act on the world right here, while
// movement, look and tilt only gather until Step turns them into the frame's input.
void DesktopFrontEnd::HandleEvents(World& world) {
  Impl& m = *impl_;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (m.inspector && m.inspector->ProcessEvent(e)) {
      // A key let go is seen all the same: else it would stay held (the player
      // walking on) until it is pressed again.
      if (e.type == SDL_KEYUP) m.Key(world, e.key);
      continue;
    }
    switch (e.type) {
      case SDL_QUIT: quit_ = true; break;
      case SDL_MOUSEBUTTONDOWN:
        // Mouse events that SDL makes up from touches are passed over, since the finger events
        // already cover them.
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_RIGHT) m.tilting = true;
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          m.Down(world, kMousePointer, 0, m.ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID && m.tilting)
          m.tiltDrag += Vector2{static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)};
        if (e.motion.which != SDL_TOUCH_MOUSEID)
          if (auto* p = m.Find(kMousePointer, 0))
            m.Move(*p, m.ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_RIGHT) m.tilting = false;
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          if (auto* p = m.Find(kMousePointer, 0))
            m.Up(world, *p, m.ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), tapRayCast_);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // SDL gives finger positions as fractions of the window, so they are scaled by the
        // drawable's size rather than through ToPixels.
        const Vector2 size = m.Size();
        const Vector2 at{e.tfinger.x * size.x, e.tfinger.y * size.y};
        if (e.type == SDL_FINGERDOWN) {
          m.Down(world, e.tfinger.touchId, e.tfinger.fingerId, at);
        } else if (auto* p = m.Find(e.tfinger.touchId, e.tfinger.fingerId)) {
          if (e.type == SDL_FINGERMOTION)
            m.Move(*p, at);
          else
            m.Up(world, *p, at, tapRayCast_);
        }
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F9 && !e.key.repeat) replayRequested_ = true;
        m.Key(world, e.key);
        break;
      case SDL_CONTROLLERDEVICEADDED:
        // The first controller is used and others are ignored while it is connected. Here
        // e.cdevice.which is a device index, but on removal it is an instance id, which is why the
        // removal case compares it with the open joystick's id.
        if (!m.controller) {
          m.controller = SDL_GameControllerOpen(e.cdevice.which);
          // Its gyroscope, if it has one, is the phone's.
          if (m.controller && SDL_GameControllerHasSensor(m.controller, SDL_SENSOR_GYRO))
            m.controllerGyro = SDL_GameControllerSetSensorEnabled(m.controller, SDL_SENSOR_GYRO, SDL_TRUE) == 0;
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (m.controller && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(m.controller)) == e.cdevice.which) {
          SDL_GameControllerClose(m.controller);
          m.controller = nullptr;
          // Without this reset a controller unplugged in mid-turn would leave its last rate
          // turning the phone, and the mouse could not take over the tilt.
          m.controllerGyro = false;
          m.controllerRate = {};
        }
        break;
      case SDL_CONTROLLERSENSORUPDATE:
        if (e.csensor.sensor == SDL_SENSOR_GYRO)
          m.controllerRate = {e.csensor.data[0], e.csensor.data[1], e.csensor.data[2]};
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: m.ControllerButton(world, e.cbutton); break;
      default: break;
    }
  }
  // A focused button that left the screen loses the focus.
  if (Button* f = m.focus.Get()) {
    bool onScreen = false;
    for (const ButtonSpot& spot : m.screen->Buttons()) onScreen = onScreen || spot.button.Get() == f;
    if (!onScreen) m.focus.Reset();
  }
}

// Paints back to front: the clear colour, the scene, the game's screens, then the inspector with
// its overlay. It advances nothing, so Hold and ReadPixels can call it between frames.
void DesktopFrontEnd::Draw(World& world) {
  Impl& m = *impl_;
  const Vector2 size = m.Size();
  glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
  const RenderSettings& settings = world.Render();
  const CameraView view = MainCameraView(world.GetScene(), size.x / std::max(size.y, 1.0f));
  // The fog is the sky of a 3D level; behind screens alone the usual backdrop shows.
  const Color clear = settings.fog && view.fromCamera ? settings.fogColor : kClearColor;
  glClearColor(clear.r, clear.g, clear.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  m.scene->Draw(world.GetScene(), settings, view);
  m.shown.focused = m.focus.Get();
  m.shown.released = m.releasedShownFor > 0 ? m.released.Get() : nullptr;
  m.screen->Draw(world, size, m.shown);
  // The components' own overlay costs nothing while none of them draws on it.
  const OverlayDrawer overlay =
      m.overlay == DrawSceneOverlay && world.OverlayRecord().Elements().empty() ? nullptr : m.overlay;
  if ((m.inspectorVisible || overlay) && !m.inspector)
    m.inspector = std::make_unique<Inspector>(m.window, m.context);
  // The inspector is created at its first use and then kept, so it must be told each time whether
  // it and the overlay show.
  if (m.inspector) {
    m.inspector->visible = m.inspectorVisible;
    m.inspector->overlay = overlay;
    m.inspector->Draw(world.GetScene(), timings_, m.lastFrameSeconds);
  }
}

// Shows the drawn frame and, with vsync asked for, waits out the rest of the minimum frame time.
// With a minimum of 15 ms and 4.2 ms spent, 10.8 ms remain, cut to a delay of 10.
void DesktopFrontEnd::Present() {
  Impl& m = *impl_;
  SDL_GL_SwapWindow(m.window);
  if (waitForDriver_) glFinish();
  if (m.minFrameSeconds > 0) {
    const double spent = Ms(m.lastPresent, Clock::now()) / 1000.0;
    if (spent < m.minFrameSeconds) SDL_Delay(static_cast<Uint32>((m.minFrameSeconds - spent) * 1000.0));
  }
  // Taken after the delay, so the next frame's time counts from when this one was really done.
  m.lastPresent = Clock::now();
}

void DesktopFrontEnd::SetOverlayDrawer(OverlayDrawer drawer) { impl_->overlay = drawer; }

// One frame: input, world, drawing, presenting. The world and the input rates use the time handed
// in, while the inspector gets the real time between calls, so a scripted step size does not hide
// the actual frame rate.
void DesktopFrontEnd::Step(World& world, float unscaledDeltaTime) {
  Impl& m = *impl_;
  const auto start = Clock::now();
  m.lastFrameSeconds = static_cast<float>(Ms(m.lastFrame, start) / 1000.0);
  m.lastFrame = start;
  m.releasedShownFor -= unscaledDeltaTime;
  if (replaying_) {
    // A replay's script is the player: the window's own input only shows and quits.
    HandleReplayEvents();
  } else {
    // The order matters: events fill the keys and drags, FeedDevice gives the cameras the current
    // shape, and WriteMoveInput uses the drags up, all before world.Frame runs.
    HandleEvents(world);
    m.FeedDevice(world);
    m.WriteMoveInput(world, unscaledDeltaTime);
    const Vector3 tilt = m.TiltRate(unscaledDeltaTime);
    const bool turning = tilt.SqrMagnitude() > 0;
    // Only while the player tilts (and once as it stops): a scripted turn is left alone otherwise.
    if (gyroscopeSink_ && (turning || turning_)) gyroscopeSink_(world, tilt);
    turning_ = turning;
  }
  const auto t0 = Clock::now();
  world.Frame(unscaledDeltaTime);
  const auto t1 = Clock::now();
  Draw(world);
  const auto t2 = Clock::now();
  Present();
  const auto t3 = Clock::now();
  timings_ = {Ms(t0, t1), Ms(t1, t2), m.scene->BatchMs(), m.scene->DrawCalls(), Ms(t2, t3)};
}

// Draws afresh and reads the result before any swap, because the back buffer's content is
// undefined after one. The pixels come out as RGBA with the top row first.
void DesktopFrontEnd::ReadPixels(World& world, std::vector<std::uint8_t>& rgba, int& width, int& height) {
  Draw(world);
  const Vector2 size = ScreenSize();
  width = static_cast<int>(size.x);
  height = static_cast<int>(size.y);
  rgba.resize(static_cast<std::size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL's rows run from the bottom.
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  // Swaps rows from both ends inwards; with 5 rows, 0 and 4 then 1 and 3 change places and row 2
  // stays.
  for (int y = 0; y < height / 2; ++y)
    std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                     rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                     rgba.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row));
}

namespace {
// A button event like the mouse's own, at a position in window coordinates. Its which of 0 marks a
// real mouse, so HandleEvents does not pass it over as a touch's twin.
SDL_Event MouseButtonEvent(SDL_Window* window, bool down, Vector2 position, Uint8 button) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = SDL_GetWindowID(window);
  e.button.which = 0;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = static_cast<Sint32>(std::lround(position.x));
  e.button.y = static_cast<Sint32>(std::lround(position.y));
  return e;
}
}  // namespace

// Writes a PNG and sets width and height to the drawable's size, even when writing fails and it
// returns false.
bool DesktopFrontEnd::Screenshot(World& world, const std::string& path, int& width, int& height) {
  std::vector<std::uint8_t> rgba;
  ReadPixels(world, rgba, width, height);
  return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

void DesktopFrontEnd::PushRightButton(bool down, Vector2 position) {
  SDL_Event e = MouseButtonEvent(impl_->window, down, position, SDL_BUTTON_RIGHT);
  SDL_PushEvent(&e);
}

// The event joins SDL's queue and takes effect when events are next handled, not at once; the same
// holds for the other Push methods.
void DesktopFrontEnd::PushMouseButton(bool down, Vector2 position) {
  SDL_Event e = MouseButtonEvent(impl_->window, down, position, SDL_BUTTON_LEFT);
  SDL_PushEvent(&e);
}

// A held press follows position, while a tilt with the right button follows delta, so a script has
// to give both to suit what it drags.
void DesktopFrontEnd::PushMouseMotion(Vector2 position, Vector2 delta, bool held) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = SDL_GetWindowID(impl_->window);
  e.motion.which = 0;
  e.motion.state = held ? SDL_BUTTON_LMASK : 0;
  e.motion.x = static_cast<Sint32>(std::lround(position.x));
  e.motion.y = static_cast<Sint32>(std::lround(position.y));
  e.motion.xrel = static_cast<Sint32>(std::lround(delta.x));
  e.motion.yrel = static_cast<Sint32>(std::lround(delta.y));
  SDL_PushEvent(&e);
}

// Positions are fractions of the window from 0 to 1. The fixed touch id cannot be confused with
// the mouse's -1, and finger tells several presses apart. A kind that is neither down nor up
// counts as motion.
void DesktopFrontEnd::PushFinger(int kind, std::int64_t finger, Vector2 normalised) {
  SDL_Event e{};
  e.type = kind == kFingerDown ? SDL_FINGERDOWN : kind == kFingerUp ? SDL_FINGERUP : SDL_FINGERMOTION;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = finger;
  e.tfinger.x = normalised.x;
  e.tfinger.y = normalised.y;
  e.tfinger.pressure = kind == kFingerUp ? 0 : 1;
  e.tfinger.windowID = SDL_GetWindowID(impl_->window);
  SDL_PushEvent(&e);
}

// Takes SDL's key names and returns false, pushing nothing, for one it does not know. The event is
// not marked as a repeat, so it acts as a fresh press; a move key stays held until its release is
// pushed too.
bool DesktopFrontEnd::PushKey(std::string_view name, bool down) {
  const std::string text(name);
  const SDL_Keycode key = SDL_GetKeyFromName(text.c_str());
  if (key == SDLK_UNKNOWN) return false;
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = SDL_GetWindowID(impl_->window);
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  SDL_PushEvent(&e);
  return true;
}

}  // namespace seeker::desktop

namespace seeker::desktop {

// Plugs in a controller made of software. SDL announces it like a real one, so HandleEvents opens
// it and the game reads it through the usual path. A second call finds it attached and succeeds at
// once.
bool DesktopFrontEnd::AttachVirtualController(std::string& error) {
  if (impl_->virtualController) return true;
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  // One bit for each axis: with 6 axes, (1 << 6) - 1 sets the lowest six bits. The buttons are
  // done likewise.
  desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
  desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
  desc.name = "Seeker virtual controller";
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  // Setting axes and buttons needs an open joystick, so this handle is kept until the destructor
  // closes it, apart from the one HandleEvents opens.
  if (index < 0 || !(impl_->virtualController = SDL_JoystickOpen(index))) {
    error = SDL_GetError();
    return false;
  }
  return true;
}

// Scales -1 to 1 to SDL's range, so 0.5 becomes 16384. Larger values are clamped first, since they
// would not fit in 16 bits. Without an attached controller it does nothing.
void DesktopFrontEnd::SetVirtualControllerAxis(int axis, float value) {
  if (!impl_->virtualController) return;
  const float v = std::clamp(value, -1.0f, 1.0f);
  SDL_JoystickSetVirtualAxis(impl_->virtualController, axis, static_cast<Sint16>(std::lround(v * 32767)));
}

void DesktopFrontEnd::SetVirtualControllerButton(int button, bool down) {
  if (impl_->virtualController)
    SDL_JoystickSetVirtualButton(impl_->virtualController, button, down ? SDL_PRESSED : SDL_RELEASED);
}

// The result tells whether SDL knows the button's name, not whether a controller is attached to
// press it on.
bool DesktopFrontEnd::SetVirtualControllerButton(std::string_view name, bool down) {
  const std::string text(name);
  const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(text.c_str());
  if (button == SDL_CONTROLLER_BUTTON_INVALID) return false;
  SetVirtualControllerButton(static_cast<int>(button), down);
  return true;
}

}  // namespace seeker::desktop
