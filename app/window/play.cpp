#include "app/lib/play.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

#include "app/lib/registry.h"
#include "app/lib/scenario_replay.h"
#include "core/kernel/log.h"
#include "host/desktop/front_end.h"
#include "host/replay.h"
#include "host/wall_clock.h"
#include "host/world.h"

namespace seeker {

namespace {

std::filesystem::path LevelFile(const PlayOptions& options) {
  const std::filesystem::path root = options.dataRoot;
  // The game starts where a player starts it: in the main menu.
  if (options.level.empty()) return root / "levels" / "menu.json";
  std::filesystem::path p = options.level;
  std::error_code ec;
  if (std::filesystem::is_regular_file(p, ec)) return p;
  if (p.extension().empty() && p.parent_path().empty()) return root / "levels" / (options.level + ".json");
  return p;
}

// The level as the replay's `level` line names it: inside the data root, relative to it.
std::string LevelLine(const std::filesystem::path& level, const std::filesystem::path& dataRoot) {
  std::error_code ec;
  const std::filesystem::path relative = std::filesystem::relative(level, dataRoot, ec);
  const std::string text =
      ec || relative.empty() || *relative.begin() == ".." ? level.string() : relative.generic_string();
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// The zone the machine shows: TZ, else the zone /etc/localtime links to, else UTC.
std::string SystemZone() {
  if (const char* tz = std::getenv("TZ"); tz && *tz) return tz[0] == ':' ? tz + 1 : tz;
  std::error_code ec;
  const std::string target = std::filesystem::read_symlink("/etc/localtime", ec).string();
  const auto at = target.find("zoneinfo/");
  if (!ec && at != std::string::npos) return target.substr(at + 9);
  return "UTC";
}

// The session's clock starts at the real time (a whole second, so that the replay's
// `clock` line says it exactly) in the machine's zone, and moves on with the frames.
void StartClockNow(World& world) {
  SettableWallClock* clock = world.Clock();
  if (!clock) return;
  if (!clock->SetZone(SystemZone())) {
    Log::Warning("Clock: the machine's zone " + SystemZone() + " is not in the zone database; the game shows UTC");
    clock->SetZone("UTC");
  }
  const std::int64_t now = SystemWallClock().UtcNowTicks();
  clock->SetUtc(now - now % kTicksPerSecond);
}

// Replays go next to the store (the working folder for a store in memory).
std::filesystem::path ReplayFolder(const std::string& prefsPath) {
  if (prefsPath == ":memory:") return std::filesystem::current_path();
  const std::filesystem::path folder = std::filesystem::path(prefsPath).parent_path();
  return folder.empty() ? std::filesystem::current_path() : folder;
}

std::string ReplayFileName() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "replay-%Y%m%d-%H%M%S.scenario", &tm);
  return buf;
}

bool WriteReplay(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

// On a crash signal, the script so far is written as it stands (with write(2) only, as a
// signal handler may), then the signal goes on as it would have.
namespace CrashReplay {
const ReplayRecorder* armed = nullptr;
char path[4096];
constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

void Handler(int signal) {
  if (const ReplayRecorder* recorder = armed) {
    armed = nullptr;
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      const std::string& text = recorder->Text();
      std::size_t done = 0;
      while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      ::close(fd);
      constexpr char kSaid[] = "seeker: crashed; the replay of the session is in ";
      [[maybe_unused]] ssize_t w = ::write(2, kSaid, sizeof kSaid - 1);
      w = ::write(2, path, std::strlen(path));
      w = ::write(2, "\n", 1);
    }
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void Arm(const ReplayRecorder& recorder, const std::filesystem::path& folder) {
  const std::string file = (folder / ReplayFileName()).string();
  if (file.size() >= sizeof path) return;
  std::memcpy(path, file.c_str(), file.size() + 1);
  armed = &recorder;
  for (int s : kSignals) std::signal(s, Handler);
}

void Disarm() {
  armed = nullptr;
  for (int s : kSignals) std::signal(s, SIG_DFL);
}
}  // namespace CrashReplay

}  // namespace

int RunPlay(const PlayOptions& options, std::ostream& out, std::ostream& err) {
  const std::filesystem::path level = LevelFile(options);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(level, ec)) {
    err << "seeker: no level file " << level.string() << "\n";
    return 2;
  }
  desktop::DesktopOptions windowOptions;
  windowOptions.width = options.width;
  windowOptions.height = options.height;
  windowOptions.iconFile = (std::filesystem::path(options.dataRoot) / "assets" / "icon.png").string();
  std::string error;
  auto window = desktop::DesktopFrontEnd::Open(windowOptions, error);
  if (!window) {
    err << "seeker: the window does not open: " << error << "\n";
    return 1;
  }
  WorldOptions worldOptions;
  worldOptions.prefsPath = options.prefsPath;
  worldOptions.seed = options.seed;
  worldOptions.dataRoot = options.dataRoot;
  worldOptions.audio = options.mute ? AudioChoice::Silent : AudioChoice::Automatic;
  if (options.mute) Log::Info("Audio: muted (--mute); sound is silent");
  // Every session can be replayed: the clock and level loads move with the frames.
  worldOptions.repeatable = true;
  World world(GameRegistry(), worldOptions);
  StartClockNow(world);
  // What the game starts from, before the level's own start writes to the store.
  const ReplayRecorder::Start start = ReplayStartOf(world, LevelLine(level, options.dataRoot));
  world.LoadLevel(level);
  ReplayRecorder recorder;
  recorder.Begin(world, start);
  world.SetRecorder(&recorder);
  const std::filesystem::path replayFolder = ReplayFolder(options.prefsPath);
  CrashReplay::Arm(recorder, replayFolder);

  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  try {
    for (int frame = 0; !window->QuitRequested() && (options.frames == 0 || frame < options.frames); ++frame) {
      const auto now = Clock::now();
      // Real time, held under a tenth of a second so that a stall does not jump the game.
      const float dt = frame == 0 ? 0.0f : std::min(std::chrono::duration<float>(now - last).count(), 0.1f);
      last = now;
      window->Step(world, dt);
      if (window->TakeReplayRequest()) {
        const std::filesystem::path file = replayFolder / ReplayFileName();
        if (WriteReplay(file, recorder.Finish(world)))
          out << "seeker: wrote the replay of this session so far to " << file.string() << "\n";
        else
          err << "seeker: could not write the replay to " << file.string() << "\n";
      }
    }
  } catch (const std::exception& e) {
    CrashReplay::Disarm();
    // The state is not to be trusted now: the replay ends with the last digest taken.
    const std::filesystem::path file = replayFolder / ReplayFileName();
    err << "seeker: the game stopped on a fault: " << e.what() << "\n";
    if (WriteReplay(file, recorder.Text()))
      err << "seeker: the replay of the session is in " << file.string()
          << " (attach it to the bug report; seeker run FILE replays it)\n";
    window->ForgetWorld();
    return 1;
  }
  CrashReplay::Disarm();
  world.SetRecorder(nullptr);
  if (!options.recordPath.empty()) {
    if (WriteReplay(options.recordPath, recorder.Finish(world)))
      out << "seeker: wrote the replay to " << options.recordPath << " (" << recorder.Frames() << " frames)\n";
    else
      err << "seeker: could not write the replay to " << options.recordPath << "\n";
  }
  world.GetScene().NotifyApplicationQuit();
  window->ForgetWorld();
  out << "seeker: played " << level.filename().string() << "\n";
  return 0;
}

}  // namespace seeker
