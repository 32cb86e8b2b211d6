// Scenario commands for the phone's camera: the user's permission and its answer, the
// device list (the machine's cameras, the test pattern, one device, or scripted cameras
// by name), the live textures the game made, with what it asked of them, and counts of
// what the game asked of the camera.

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/lib/scenario_parts.h"
#include "host/camera.h"

namespace seeker {

using scenario_detail::AsNumber;

namespace {

Value Size(int width, int height) { return Value(Vector2{static_cast<float>(width), static_cast<float>(height)}); }

std::int64_t CountOf(const CameraCounts& counts, std::string_view what) {
  if (what == "requests") return counts.permissionRequests;
  if (what == "feeds") return counts.feeds;
  if (what == "starts") return counts.starts;
  if (what == "stops") return counts.stops;
  throw ScenarioError("expected requests, feeds, starts or stops, got " + std::string(what));
}

}  // namespace

void RegisterCameraScenarioCommands() {
  RegisterScenarioCommand("camera-permission", "granted|denied|ask", [](ScenarioContext& ctx, ScenarioArgs args) {
    // Two settings work together: permissionGranted is what holds now, requestGrants is what a
    // later request by the game is answered with.
    CameraSettings& s = ctx.GetWorld().DeviceCameras().Settings();
    if (args[0] == "granted") {
      s.permissionGranted = s.requestGrants = true;
    } else if (args[0] == "denied") {
      s.permissionGranted = s.requestGrants = false;
    } else if (args[0] == "ask") {
      // Not granted yet, but a request will succeed. This is the one form in which the two
      // settings differ.
      s.permissionGranted = false;
      s.requestGrants = true;
    } else {
      throw ScenarioError("expected granted, denied or ask, got " + args[0]);
    }
  });
  RegisterScenarioCommand(
      "camera-device", "present|absent|test|PATH|list [NAME...]", [](ScenarioContext& ctx, ScenarioArgs args) {
        CameraSettings& s = ctx.GetWorld().DeviceCameras().Settings();
        const std::string word = ctx.ParseText(args[0]);
        // Names are gathered here first, so a bad or repeated one throws before the settings are
        // touched. The other forms leave this empty, which clears a list set by an earlier line.
        std::vector<std::string> named;
        if (args[0] == "list") {
          if (args.size() < 2) throw ScenarioError("camera-device list names at least one camera");
          for (std::size_t i = 1; i < args.size(); ++i) {
            std::string name = ctx.ParseText(args[i]);
            if (name.empty()) throw ScenarioError("a camera's name is not empty");
            // The game opens a camera by its name: two of one name would be one camera.
            if (std::find(named.begin(), named.end(), name) != named.end())
              throw ScenarioError("camera \"" + name + "\" is listed twice");
            named.push_back(std::move(name));
          }
        } else if (args.size() > 1) {
          // Reached for the other forms only; an extra word there is refused, not ignored.
          throw ScenarioError("only camera-device list takes names, got " + std::to_string(args.size()) + " words");
        }
        // The three settings are written together, so each use of the command replaces the earlier
        // choice in full.
        s.devicesPresent = word != "absent";
        // An empty device means that no single one is picked: present, absent and list end here.
        // Other words, such as test or a path, are stored as they were parsed.
        s.device = (word == "present" || word == "absent" || args[0] == "list") ? "" : word;
        s.named = std::move(named);
      });
  RegisterScenarioCommand("camera", "", [](ScenarioContext& ctx, ScenarioArgs) {
    HostCamera& camera = ctx.GetWorld().DeviceCameras();
    ValueList names;
    for (const auto& d : camera.Devices()) names.push_back(Value(d.name));
    // Read once, so the four numbers printed below come from the same moment.
    const CameraCounts counts = camera.Counts();
    ctx.Print({{"permission", Value(camera.HasPermission())},
               {"devices", Value(std::move(names))},
               {"permissionRequests", Value(counts.permissionRequests)},
               {"feeds", Value(counts.feeds)},
               {"starts", Value(counts.starts)},
               {"stops", Value(counts.stops)}});
    // One further line for each texture, after the summary line. With no textures only the summary
    // is printed.
    for (const auto& t : camera.Textures())
      ctx.Print({{"texture", Value(t->DeviceName())},
                 {"playing", Value(t->IsPlaying())},
                 {"frames", Value(t->FrameCount())},
                 {"size", Size(t->Width(), t->Height())},
                 {"requested", Size(t->RequestedWidth(), t->RequestedHeight())},
                 {"fps", Value(static_cast<std::int64_t>(t->RequestedFps()))},
                 {"starts", Value(t->Starts())},
                 {"stops", Value(t->Stops())}});
  });
  RegisterScenarioCommand("expect-camera-count", "requests|feeds|starts|stops N",
                          [](ScenarioContext& ctx, ScenarioArgs args) {
                            const std::int64_t want = ctx.ParseInt(args[1], 0, 1'000'000'000);
                            // CountOf throws on an unknown word, so a typo stops here and never
                            // reaches the check.
                            const std::int64_t found = CountOf(ctx.GetWorld().DeviceCameras().Counts(), args[0]);
                            ctx.Expect(found == want, "camera " + args[0], Value(want), Value(found));
                          });
  RegisterScenarioCommand(
      "expect-camera-feed", "DEVICE [WIDTH,HEIGHT] FPS", [](ScenarioContext& ctx, ScenarioArgs args) {
        const std::string device = ctx.ParseText(args[0]);
        const Value size = ctx.ParseValue(args[1]);
        const ValueList* sides = size.As<ValueList>();
        // Anything but a list of exactly two numbers leaves both sides empty and ends in the error
        // below: [640, 480] gives 640 and 480, while [640] gives nothing.
        std::optional<double> width = sides && sides->size() == 2 ? AsNumber((*sides)[0]) : std::nullopt;
        std::optional<double> height = sides && sides->size() == 2 ? AsNumber((*sides)[1]) : std::nullopt;
        if (!width || !height) throw ScenarioError("expected a size [width, height], got " + args[1]);
        const std::int64_t fps = ctx.ParseInt(args[2], 0, 1000);
        // Device, size and rate in the same order as the found value below, so the two read side
        // by side in a failed check.
        const Value want(ValueList{Value(device), size, Value(fps)});
        const auto textures = ctx.GetWorld().DeviceCameras().Textures();
        // No texture is a failed check with a null found value, not a script error. The return is
        // needed, since back() on an empty list is undefined.
        if (textures.empty()) {
          ctx.Expect(false, "newest camera feed", want, Value());
          return;
        }
        const HostCameraTexture& t = *textures.back();
        const Value found(ValueList{Value(t.DeviceName()), Size(t.RequestedWidth(), t.RequestedHeight()),
                                    Value(static_cast<std::int64_t>(t.RequestedFps()))});
        // Compares what the game requested, not the width and height the texture has now. The
        // fields are compared one by one; the two values built above serve the report.
        const bool same = t.DeviceName() == device && t.RequestedWidth() == *width &&
                          t.RequestedHeight() == *height && t.RequestedFps() == fps;
        ctx.Expect(same, "newest camera feed", want, found);
      });
  // Camera frames arrive in real time, from a thread: this waits for them, running frames meanwhile.
  RegisterScenarioCommand("camera-wait-frames", "N [SECONDS]", [](ScenarioContext& ctx, ScenarioArgs args) {
    const std::int64_t want = ctx.ParseInt(args[0], 1, 100000);
    const double seconds = args.size() > 1 ? ctx.ParseNumber(args[1]) : 5.0;
    World& world = ctx.GetWorld();
    // The limit is real time on the steady clock, so a change of the system's clock does not
    // stretch or cut the wait.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::int64_t found = 0;
    // The count is read before the clock is looked at, so even a limit of 0 seconds checks once,
    // and frames that came during the last sleep still count.
    while (true) {
      found = 0;
      // Takes the best single texture, not the sum: textures with 3 and 5 frames give 5.
      for (const auto& t : world.DeviceCameras().Textures()) found = std::max(found, t->FrameCount());
      if (found >= want || std::chrono::steady_clock::now() >= until) break;
      // Game time does not follow real time here: each pass adds 1/60 s but sleeps only 5 ms. A
      // full wait of 5 seconds can run up to 1000 frames, about 16.7 s of game time.
      world.Frame(1.0f / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ctx.Expect(found >= want, "camera frames", Value(want), Value(found));
  });
}

}  // namespace seeker
