/*
 * Registers the scenario commands that act on a real window: pictures, pixel checks, mouse, touch,
 * keys and a virtual controller. Those that need the window get it from WindowOf, which refuses a
 * run without one. Input commands queue an event and then run frames through the front end so that
 * it is handled; presses are released in a later frame. The two commands that read the move input
 * use only the world.
 */
#include "app/lib/scenario_window.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/lib/trail_walker.h"
#include "host/gif_writer.h"
#include "host/world.h"

namespace seeker {

namespace {

// Window commands run at 60 frames a second of game time, whatever the real speed.
constexpr float kStep = 1.0f / 60.0f;

// With no front end the cast gives null as well, so a headless run ends in this same error.
ScenarioWindow& WindowOf(ScenarioContext& ctx, std::string_view command) {
  auto* front = dynamic_cast<ScenarioWindow*>(ctx.Options().frontEnd);
  if (!front) throw ScenarioError("\"" + std::string(command) + "\" needs a window: run it with seeker run --window");
  return *front;
}

// Goes through the front end and not World::Frame, so that queued input is handled and the frame
// drawn. The front end is not checked here: call WindowOf first.
void Frames(ScenarioContext& ctx, int n) {
  World& world = ctx.GetWorld();
  for (int i = 0; i < n; ++i) ctx.Options().frontEnd->Frame(world, kStep);
}

// Rounds to the nearest frame but never below one: 0.5 seconds gives 30 frames, and 0 still gives
// 1.
int FramesFor(double seconds) { return std::max(1, static_cast<int>(std::lround(seconds / kStep))); }

// Reads the two arguments starting at `at`, so drag calls it with 0 and 2. The right and bottom
// edges are excluded: x = 540 is outside a window 540 wide. That keeps expect-pixel's index inside
// the picture.
Vector2 Point(ScenarioContext& ctx, ScenarioArgs args, std::size_t at, ScenarioWindow& window) {
  const Vector2 size = window.ScreenSize();
  const double x = ctx.ParseNumber(args[at]), y = ctx.ParseNumber(args[at + 1]);
  if (!(x >= 0 && x < size.x && y >= 0 && y < size.y))
    throw ScenarioError("the point " + args[at] + " " + args[at + 1] + " is outside the " +
                        std::to_string(static_cast<int>(size.x)) + " x " + std::to_string(static_cast<int>(size.y)) +
                        " window");
  return {static_cast<float>(x), static_cast<float>(y)};
}

double Seconds(ScenarioContext& ctx, const std::string& arg) {
  const double s = ctx.ParseNumber(arg);
  // The upper bound also keeps the frame count small: 3600 seconds is 216000 frames.
  if (!std::isfinite(s) || s < 0 || s > 3600) throw ScenarioError("SECONDS must be 0..3600, got " + arg);
  return s;
}

}  // namespace

void RegisterWindowScenarioCommands() {
  RegisterScenarioCommand("screenshot", "PATH", [](ScenarioContext& ctx, ScenarioArgs args) {
    auto& window = WindowOf(ctx, "screenshot");
    const std::string path = ctx.ParseText(args[0]);
    int w = 0, h = 0;
    if (!window.Screenshot(ctx.GetWorld(), path, w, h)) throw ScenarioError("cannot write the screenshot " + path);
    ctx.Print({{"screenshot", Value(path)}, {"width", Value(w)}, {"height", Value(h)}});
  });

  RegisterScenarioCommand("record-walk-trail", "PATH SECONDS", [](ScenarioContext& ctx, ScenarioArgs args) {
    auto& window = WindowOf(ctx, "record-walk-trail");
    const std::string path = ctx.ParseText(args[0]);
    const double seconds = Seconds(ctx, args[1]);
    // Every fourth frame (15 a second), at half the window's size, so that the picture stays small.
    constexpr int kEvery = 4;
    const Vector2 size = window.ScreenSize();
    const int w = static_cast<int>(size.x) / 2, h = static_cast<int>(size.y) / 2;
    // The delay is in hundredths of a second and the division drops the fraction: 400 / 60 gives 6
    // where 6.67 passed, so playback is slightly faster than the game.
    GifWriter gif(w, h, 100 * kEvery / 60);
    std::vector<std::uint8_t> rgba, half(static_cast<std::size_t>(w) * h * 4);
    int frame = 0;
    auto capture = [&] {
      // The counter is compared before it is raised, so frames 0, 4, 8 and so on are kept, the
      // first one included.
      if (frame++ % kEvery) return;
      int fw = 0, fh = 0;
      window.ReadPixels(ctx.GetWorld(), rgba, fw, fh);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          for (int c = 0; c < 4; ++c) {
            // Each output byte is the mean of a 2 x 2 block in one channel; the sum reaches 1020,
            // too much for a byte. Rows are stepped by fw, the full width just read, because an
            // odd width loses its last column in w. The picture read must be at least 2w by 2h.
            int sum = 0;
            for (int dy = 0; dy < 2; ++dy)
              for (int dx = 0; dx < 2; ++dx)
                sum += rgba[((static_cast<std::size_t>(y) * 2 + dy) * fw + x * 2 + dx) * 4 + c];
            half[(static_cast<std::size_t>(y) * w + x) * 4 + c] = static_cast<std::uint8_t>(sum / 4);
          }
      gif.AddFrame(half);
    };
    // The walk calls `capture` as it goes, and the file is written only afterwards. Without a bot
    // nothing is written, but running out of time is no error: the frames so far are still saved.
    const TrailWalkResult r = WalkTrail(ctx.GetWorld(), static_cast<float>(seconds), kStep, capture);
    if (r.noBot) throw ScenarioError("record-walk-trail: no hidden bot to walk to (is a trail laid?)");
    if (!gif.Write(path)) throw ScenarioError("cannot write the animation " + path);
    ctx.Print({{"record-walk-trail", Value(path)}, {"frames", Value(gif.Frames())}, {"width", Value(w)},
               {"height", Value(h)}});
  });

  RegisterScenarioCommand("expect-pixel", "X Y [R,G,B] TOL", [](ScenarioContext& ctx, ScenarioArgs args) {
    auto& window = WindowOf(ctx, "expect-pixel");
    const Vector2 at = Point(ctx, args, 0, window);
    const Value want = ctx.ParseValue(args[2]);
    const auto* list = want.As<ValueList>();
    std::int64_t expected[3] = {};
    // `list` doubles as the validity flag: a component that is no number (taken as -1) or is out
    // of range sets it to null, which ends the loop and leads to the error below.
    for (int i = 0; list && list->size() == 3 && i < 3; ++i) {
      const Value& v = (*list)[static_cast<std::size_t>(i)];
      const double d = v.As<std::int64_t>() ? static_cast<double>(*v.As<std::int64_t>()) : v.As<double>() ? *v.As<double>() : -1;
      if (!(d >= 0 && d <= 255)) list = nullptr;
      else expected[i] = std::lround(d);
    }
    if (!list || list->size() != 3) throw ScenarioError("the colour must be [R, G, B], each 0..255, got " + args[2]);
    const std::int64_t tolerance = ctx.ParseInt(args[3], 0, 255);
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    window.ReadPixels(ctx.GetWorld(), rgba, w, h);
    // Truncates the point to a whole pixel, four bytes each, row by row: 10.7, 2 in a window 540
    // wide gives (2 * 540 + 10) * 4 = 4360.
    const std::size_t i = (static_cast<std::size_t>(at.y) * w + static_cast<std::size_t>(at.x)) * 4;
    bool close = true;
    ValueList found;
    // Alpha is not compared. The loop goes on after a mismatch so that the report has all three
    // channels.
    for (int c = 0; c < 3; ++c) {
      close = close && std::abs(rgba[i + c] - expected[c]) <= tolerance;
      found.emplace_back(static_cast<int>(rgba[i + c]));
    }
    ctx.Expect(close, "pixel " + args[0] + " " + args[1], want, Value(std::move(found)));
  });

  RegisterScenarioCommand("press", "X Y", [](ScenarioContext& ctx, ScenarioArgs args) {
    auto& window = WindowOf(ctx, "press");
    const Vector2 at = Point(ctx, args, 0, window);
    window.PushMouseButton(true, at);
    // Press and release go in separate frames, so one whole frame runs with the button down.
    Frames(ctx, 1);
    window.PushMouseButton(false, at);
    Frames(ctx, 1);
  });

  RegisterScenarioCommand("touch", "X Y", [](ScenarioContext& ctx, ScenarioArgs args) {
    auto& window = WindowOf(ctx, "touch");
    const Vector2 at = Point(ctx, args, 0, window);
    const Vector2 size = window.ScreenSize();
    // Finger positions are fractions of the window: 270, 480 in a 540 x 960 window becomes 0.5,
    // 0.5. Down and up must carry the same finger number to be one touch.
    const Vector2 normalised{at.x / size.x, at.y / size.y};
    window.PushFinger(ScenarioWindow::kFingerDown, 1, normalised);
    Frames(ctx, 1);
    window.PushFinger(ScenarioWindow::kFingerUp, 1, normalised);
    Frames(ctx, 1);
  });

  RegisterScenarioCommand("drag", "X1 Y1 X2 Y2 SECONDS", [](ScenarioContext& ctx, ScenarioArgs args) {
    auto& window = WindowOf(ctx, "drag");
    const Vector2 from = Point(ctx, args, 0, window);
    const Vector2 to = Point(ctx, args, 2, window);
    // Counts the moving frames only; press and release add one each, so a drag of 1 second takes
    // 62 frames.
    const int n = FramesFor(Seconds(ctx, args[4]));
    window.PushMouseButton(true, from);
    Frames(ctx, 1);
    Vector2 last = from;
    for (int i = 1; i <= n; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(n);
      // Each point is worked out from the start, not from the previous point, so rounding errors
      // do not add up along the way.
      const Vector2 p = from + (to - from) * t;
      window.PushMouseMotion(p, p - last, true);
      last = p;
      Frames(ctx, 1);
    }
    window.PushMouseButton(false, to);
    Frames(ctx, 1);
  });

  RegisterScenarioCommand("key", "NAME SECONDS", [](ScenarioContext& ctx, ScenarioArgs args) {
    auto& window = WindowOf(ctx, "key");
    const std::string name = ctx.ParseText(args[0]);
    const int n = FramesFor(Seconds(ctx, args[1]));
    // An unknown name is refused before a frame runs. Only this call is checked, as the release
    // uses the same name.
    if (!window.PushKey(name, true)) throw ScenarioError("no key is named \"" + name + "\"");
    Frames(ctx, n);
    window.PushKey(name, false);
    Frames(ctx, 1);
  });

  RegisterScenarioCommand("resize", "WIDTH HEIGHT", [](ScenarioContext& ctx, ScenarioArgs args) {
    auto& window = WindowOf(ctx, "resize");
    window.Resize(static_cast<int>(ctx.ParseInt(args[0], 64, 8192)), static_cast<int>(ctx.ParseInt(args[1], 64, 8192)));
    // Runs a frame at once so that the new size has been handled before the next command.
    Frames(ctx, 1);
  });

  RegisterScenarioCommand("inspector", "on|off", [](ScenarioContext& ctx, ScenarioArgs args) {
    auto& window = WindowOf(ctx, "inspector");
    const std::string v = ctx.ParseText(args[0]);
    if (v != "on" && v != "off") throw ScenarioError("inspector takes on or off, got " + v);
    // Unlike the input commands, this runs no frame.
    window.SetInspectorVisible(v == "on");
  });

  RegisterScenarioCommand("stick", "left|right X Y", [](ScenarioContext& ctx, ScenarioArgs args) {
    auto& window = WindowOf(ctx, "stick");
    const std::string which = ctx.ParseText(args[0]);
    if (which != "left" && which != "right") throw ScenarioError("stick takes left or right, got " + which);
    const double x = ctx.ParseNumber(args[1]), y = ctx.ParseNumber(args[2]);
    if (!(std::fabs(x) <= 1 && std::fabs(y) <= 1)) throw ScenarioError("X and Y must be -1..1");
    std::string error;
    if (!window.AttachVirtualController(error)) throw ScenarioError("no virtual game controller: " + error);
    // Axes 0 and 1 belong to the left stick, 2 and 3 to the right. The stick stays where it is
    // put; `stick left 0 0` centres it again.
    const int first = which == "left" ? 0 : 2;
    // Up the stick is forward: SDL's y axis grows downward.
    window.SetVirtualControllerAxis(first, static_cast<float>(x));
    window.SetVirtualControllerAxis(first + 1, static_cast<float>(-y));
    Frames(ctx, 1);
  });

  RegisterScenarioCommand("pad-button", "NAME SECONDS", [](ScenarioContext& ctx, ScenarioArgs args) {
    auto& window = WindowOf(ctx, "pad-button");
    const std::string name = ctx.ParseText(args[0]);
    const int n = FramesFor(Seconds(ctx, args[1]));
    std::string error;
    if (!window.AttachVirtualController(error)) throw ScenarioError("no virtual game controller: " + error);
    Frames(ctx, 1);  // plugged in before the press
    // The name is checked only here, after the controller is attached and a frame has run, so a
    // wrong name still leaves both done.
    if (!window.SetVirtualControllerButton(name, true)) throw ScenarioError("no controller button is named \"" + name + "\"");
    Frames(ctx, n);
    window.SetVirtualControllerButton(name, false);
    Frames(ctx, 1);
  });

  RegisterScenarioCommand("expect-move", "X Y", [](ScenarioContext& ctx, ScenarioArgs args) {
    const Vector2 want{ctx.ParseFloat(args[0]), ctx.ParseFloat(args[1])};
    const Vector2 found = ctx.GetWorld().Input().move;
    // Each axis is compared on its own, within 0.001. No window is asked for, so this also works
    // in a headless run.
    const bool close = std::fabs(found.x - want.x) <= 1e-3f && std::fabs(found.y - want.y) <= 1e-3f;
    ctx.Expect(close, "move", Value(want), Value(found));
  });

  RegisterScenarioCommand("move-input", "", [](ScenarioContext& ctx, ScenarioArgs) {
    const MoveInput& m = ctx.GetWorld().Input();
    ctx.Print({{"move", Value(m.move)}, {"look", Value(m.look)}});
  });
}

}  // namespace seeker
