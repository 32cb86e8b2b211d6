// Scenario commands that replays are written in: what the player did in a frame as the
// game saw it, the screen, and the digests that check a replay frame by frame; and
// `record`, which writes a window run as a replay.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/lib/scenario_parts.h"
#include "app/lib/scenario_replay.h"
#include "core/components/input.h"
#include "core/components/render.h"
#include "core/kernel/clock.h"
#include "host/preferences.h"
#include "host/replay.h"
#include "host/world.h"

namespace seeker {

namespace {

// What a run's replay lines keep between lines: the digests checked so far, a recording.
struct ReplayRun {
  DigestChecker checker;
  // Owned here, while the world holds a plain pointer to it from the `record` line on. It has to
  // be taken from the world before it is destroyed.
  std::unique_ptr<ReplayRecorder> recorder;
  // Kept from the `record` line, but opened only as the run ends.
  std::string recordPath;
};

// One run at a time in a process; each run's end lets it go.
std::unique_ptr<ReplayRun>& Run() {
  // A static, so that the end step, which captures nothing, finds the same run as the commands do.
  // Null means that no line has needed it yet.
  static std::unique_ptr<ReplayRun> run;
  return run;
}

// The first `digest` or `record` line creates the run and registers its end step; later lines get
// the same run back. The end step is therefore registered once, however many digests a replay has.
ReplayRun& RunOf(ScenarioContext& ctx) {
  auto& run = Run();
  if (!run) {
    run = std::make_unique<ReplayRun>();
    ctx.AtEnd([](World& world) {
      auto& r = Run();
      // A run that only checked digests has no recorder: nothing is written, but the reset below
      // still happens.
      if (r && r->recorder) {
        // Detached first, so the world is not left pointing at the recorder that the reset below
        // destroys.
        world.SetRecorder(nullptr);
        const std::string text = r->recorder->Finish(world);
        // Binary keeps the line ends as they are on every platform; trunc replaces an older file
        // of that name.
        std::ofstream file(r->recordPath, std::ios::binary | std::ios::trunc);
        file << text;
        // Flushing brings out a failed write while it can still be reported, and a file that did
        // not open fails here as well. The outcome goes to the log.
        if (!file.flush())
          Log::Error("Replay: could not write " + r->recordPath);
        else
          Log::Info("Replay: wrote " + std::to_string(r->recorder->Frames()) + " frames to " + r->recordPath);
      }
      // Without this, a second run in the same process would go on with this run's checker and
      // recorder.
      r.reset();
    });
  }
  return *run;
}

// The bound lies just under the largest float, so the cast cannot overflow: 1e39 is a finite
// double but is refused here. NaN is caught by isfinite, as it would pass the comparison.
float Finite(ScenarioContext& ctx, std::string_view arg) {
  const double v = ctx.ParseNumber(arg);
  if (!std::isfinite(v) || std::fabs(v) > 3.4e38) throw ScenarioError("not a finite float: " + std::string(arg));
  return static_cast<float>(v);
}

}  // namespace

void SetReplayScreen(World& world, int width, int height) {
  DeviceState& device = world.Device();
  device.screenWidth = width;
  device.screenHeight = height;
  // As the window does before a frame: what the cameras see has the screen's shape.
  const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
  // Reaches the cameras in the world's list at this moment. A 1920 by 1080 screen gives them an
  // aspect of about 1.78.
  for (Camera* camera : world.Cameras().cameras) camera->aspect = aspect;
}

// Returns the path as JSON text, in quotes, so that a path with spaces stays one word in the
// replay's level line.
std::string ReplayLevelName(World& world, const std::filesystem::path& dataRoot) {
  // Relative to the data root where it lies inside, so that the replay plays on another checkout.
  std::error_code ec;
  const std::filesystem::path relative = std::filesystem::relative(world.LevelFile(), dataRoot, ec);
  // With the root at /data, /data/levels/a becomes levels/a, while /other/a would become
  // ../other/a and so keeps its full path. That is also used when no relative path can be made.
  // The relative form has forward slashes on every platform.
  const std::string text = ec || relative.empty() || *relative.begin() == ".." ? world.LevelFile().string()
                                                                                 : relative.generic_string();
  return scenario_detail::Dump(scenario_detail::Json(text));
}

// Gathers the state a replay has to set up before its first frame. It reads the world as it is
// now, which is why `record` refuses to run once a frame has passed.
ReplayRecorder::Start ReplayStartOf(World& world, const std::string& level) {
  ReplayRecorder::Start start;
  start.level = level;
  start.seed = world.Options().seed;
  if (SettableWallClock* clock = world.Clock()) {
    const std::int64_t utc = clock->UtcNowTicks();
    // The offset is in seconds and the time in ticks, hence the factor. An offset of 3600 puts the
    // local time one hour ahead of UTC.
    const CivilTime local = CivilFromTicks(utc + clock->UtcOffsetSeconds(utc) * kTicksPerSecond);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", local.year, local.month, local.day, local.hour,
                  local.minute, local.second);
    start.clockLocal = buf;
    start.zone = clock->Zone();
  }
  start.gyroscope = world.Gyroscope().IsSupported();
  const CameraSettings& camera = world.DeviceCameras().Settings();
  // A permission already granted wins. Otherwise requestGrants decides between "ask" and "denied".
  start.cameraPermission = camera.permissionGranted ? "granted" : camera.requestGrants ? "ask" : "denied";
  start.screenWidth = world.Device().screenWidth;
  start.screenHeight = world.Device().screenHeight;
  // Only this kind of store can list its keys here; with another kind, the start has no store
  // entries.
  if (auto* store = dynamic_cast<SqlitePreferences*>(&world.Preferences()))
    for (const SqlitePreferences::StoredKey& k : store->Keys()) {
      // Strings are written in JSON quotes and integers bare, so that a stored "5" and a stored 5
      // stay apart.
      if (k.isString) {
        start.store.emplace_back(k.key, scenario_detail::Dump(scenario_detail::Json(store->GetString(k.key))));
      } else {
        start.store.emplace_back(k.key, std::to_string(store->GetInt(k.key)));
      }
    }
  return start;
}

void RegisterReplayScenarioCommands() {
  RegisterScenarioCommand("replay", "", [](ScenarioContext& ctx, ScenarioArgs) {
    // The front end is optional; without one this line does nothing.
    if (ScenarioFrontEnd* frontEnd = ctx.Options().frontEnd) frontEnd->SetReplaying(true);
  });

  RegisterScenarioCommand("input", "MOVE_X MOVE_Y LOOK_X LOOK_Y", [](ScenarioContext& ctx, ScenarioArgs args) {
    MoveInput& input = ctx.GetWorld().Input();
    input.move = {Finite(ctx, args[0]), Finite(ctx, args[1])};
    input.look = {Finite(ctx, args[2]), Finite(ctx, args[3])};
  });

  RegisterScenarioCommand("tap-at", "OBJECT|none X Y", [](ScenarioContext& ctx, ScenarioArgs args) {
    World& world = ctx.GetWorld();
    // With "none" the pointer still moves, but no object is told of a tap.
    SceneObject* hit = args[0] == "none" ? nullptr : &ctx.FindObject(ctx.ParseText(args[0]));
    // Set before the tap is reported, so that whatever runs on the tap finds the pointer in its
    // new place.
    world.Pointer().position = {Finite(ctx, args[1]), Finite(ctx, args[2])};
    if (hit) world.GetScene().NotifyTapRelease(*hit);
  });

  RegisterScenarioCommand("screen", "WIDTH HEIGHT", [](ScenarioContext& ctx, ScenarioArgs args) {
    SetReplayScreen(ctx.GetWorld(), static_cast<int>(ctx.ParseInt(args[0], 1, 65536)),
                    static_cast<int>(ctx.ParseInt(args[1], 1, 65536)));
  });

  RegisterScenarioCommand("digest", "FRAME TOTAL [MEMBER...]", [](ScenarioContext& ctx, ScenarioArgs args) {
    DigestLine line;
    std::string why;
    if (!ParseDigestLine(args, line, why)) throw ScenarioError(why);
    World& world = ctx.GetWorld();
    // Checked before the digest itself: a replay one frame off would otherwise be reported as a
    // difference in the game's state, which hides the real cause.
    const std::int64_t frame = world.GetScene().GetTime().frameCount;
    if (frame != line.frame)
      throw ScenarioError("the replay is at frame " + std::to_string(frame) + ", the recording's digest at frame " +
                          std::to_string(line.frame));
    // An empty text means that the frame matches; otherwise it tells what differs. The checker
    // belongs to the run, so it carries over from one digest line to the next.
    const std::string differs = RunOf(ctx).checker.Check(world, line);
    ctx.Expect(differs.empty(), "digest", Value(std::to_string(line.frame)),
               Value(differs.empty() ? std::to_string(line.frame) : differs));
    // The first difference is the one worth reading: what follows it follows from it.
    if (!differs.empty()) throw ScenarioError("the replay differs from the recording: " + differs);
  });

  RegisterScenarioCommand("record", "FILE", [](ScenarioContext& ctx, ScenarioArgs args) {
    World& world = ctx.GetWorld();
    if (world.GetScene().GetTime().frameCount != 0 || world.LevelFile().empty())
      throw ScenarioError("record comes right after a level line, before any frame");
    ReplayRun& run = RunOf(ctx);
    // A second recorder would destroy the first while the world still points at it.
    if (run.recorder) throw ScenarioError("the run is recorded already");
    run.recordPath = ctx.ParseText(args[0]);
    run.recorder = std::make_unique<ReplayRecorder>();
    // Begin comes before SetRecorder, so the recorder has its start before the world can hand it
    // anything.
    run.recorder->Begin(world, ReplayStartOf(world, ReplayLevelName(world, ctx.Options().dataRoot)));
    world.SetRecorder(run.recorder.get());
  });
}

}  // namespace seeker
