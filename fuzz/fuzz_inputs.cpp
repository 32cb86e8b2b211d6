#include "fuzz/fuzz_inputs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/lib/registry.h"
#include "app/lib/scenario.h"
#include "core/components/navigation.h"
#include "core/components/physics.h"
#include "core/components/ui.h"
#include "core/kernel/clock.h"
#include "core/kernel/log.h"
#include "core/kernel/stored_moment.h"
#include "economy/time_based_item.h"
#include "host/json_document.h"
#include "host/json_text.h"
#include "host/level_loader.h"
#include "host/wall_clock.h"
#include "host/world.h"

namespace seeker::fuzz {

namespace {

constexpr long kMaxFramesPerLine = 1000;
// A generated level's frames: ten seconds of game time.
constexpr int kLevelFrames = 300;

// Fuzzing prints nothing but its findings.
void Quiet() {
  static const bool done = [] {
    Log::SetSink(nullptr);
    return true;
  }();
  (void)done;
}

WorldOptions HeadlessOptions() {
  WorldOptions options;
  options.prefsPath = ":memory:";
  options.dataRoot = SourceTreeRoot();
  options.audio = AudioChoice::Silent;
  return options;
}

// Whether a line stays inside the run: its store in memory, its levels from the source tree,
// its frames few. The runner splits words on fewer kinds of space than a stream does, so a
// line it reads otherwise only ever fails there.
bool StaysInside(const std::string& line) {
  std::istringstream words(line);
  std::string command, arg;
  words >> command >> arg;
  if (command == "prefs") return arg == ":memory:" || arg == "\":memory:\"";
  // A recording is written to a file when the run ends.
  if (command == "record") return false;
  if (command == "level")
    return !arg.starts_with('/') && !arg.starts_with("\"/") && arg.find("..") == std::string::npos &&
           arg.find('\\') == std::string::npos;
  if (command == "frames") return arg.size() <= 4 && std::strtol(arg.c_str(), nullptr, 10) <= kMaxFramesPerLine;
  return true;
}

// The script with every line that would leave the run blanked, so that line numbers stay.
std::string Confined(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string line(text.substr(pos, end - pos));
    if (StaysInside(line)) out += line;
    if (end < text.size()) out += '\n';
    pos = end + 1;
  }
  return out;
}

}  // namespace

bool LevelInput(std::string_view text) {
  Quiet();
  // The loader's one-pass reader and the JSON library (after its checks) take the same texts
  // and read the same values.
  {
    JsonDocument doc;
    std::vector<std::string> duplicates;
    const bool read = doc.Read(text, kMaxJsonNesting, duplicates);
    bool library = false;
    std::string dump;
    if (!CheckJsonText(text)) {
      try {
        dump = nlohmann::ordered_json::parse(text).dump();
        library = true;
      } catch (const nlohmann::json::exception&) {
      }
    }
    if (read != library || (read && doc.Root().Dump() != dump)) std::abort();
  }
  World world(GameRegistry(), HeadlessOptions());
  try {
    LoadLevelText(world.GetScene(), world.Registry(), world.GetHost().Find<IAssets>(), text, "fuzz.json");
  } catch (const LevelError&) {
    return false;
  }
  for (int i = 0; i < kLevelFrames; ++i) world.Frame(1.0f / 30.0f);
  return true;
}

int ScenarioInput(std::string_view text) {
  Quiet();
  const std::string script = Confined(text);
  ScenarioOptions options;
  options.dataRoot = SourceTreeRoot();
  options.prefsPath = ":memory:";
  std::ostringstream out, err;
  return RunScenarioText(script, "fuzz.scenario", options, out, err);
}

bool MomentInput(std::string_view text) {
  Quiet();
  static const std::unique_ptr<SettableWallClock> clock = [] {
    auto c = std::make_unique<SettableWallClock>();
    c->SetZone("Europe/Berlin");
    return c;
  }();
  if (std::optional<DecodedMoment> m = DecodeStoredMoment(text); m && m->local) {
    const std::optional<DecodedMoment> again = DecodeStoredMoment(EncodeStoredMoment(m->ticks));
    if (!again || !again->local || again->ticks != m->ticks) std::abort();
  }
  const std::optional<LocalDateTime> read = ReadStoredMoment(clock.get(), text);
  if (read && (read->ticks < 0 || read->ticks > kMaxDateTimeTicks)) std::abort();
  return read.has_value();
}

// ------------------------------------------------------------------ generated commands

namespace {

// A run's frames in all, and its lines: enough to buy, walk and wait through a reward,
// few enough that an input takes milliseconds.
constexpr int kFrameBudget = 400;
constexpr int kMaxCommands = 64;

// What a shipped level offers the commands: its objects by the paths the runner reads, and
// those with a button.
struct LevelTargets {
  std::string file;  // "levels/NAME.json"
  std::vector<std::string> objects;
  std::vector<std::string> buttons;
  std::vector<std::string> colliders;  // what a tap can hit
  bool walks = false;                  // a level with navigation agents has a trail to walk
};

// Every object of the scene, named as the runner finds it: its path, or PATH#K where
// several share it (roots in creation order, each tree depth first).
void CollectTargets(Scene& scene, LevelTargets& out) {
  std::vector<SceneObject*> all;
  for (SceneObject* root : scene.Roots()) {
    std::vector<SceneObject*> stack{root};
    while (!stack.empty()) {
      SceneObject* o = stack.back();
      stack.pop_back();
      all.push_back(o);
      for (auto it = o->Children().rbegin(); it != o->Children().rend(); ++it) stack.push_back(*it);
    }
  }
  // A path without '/' counts every object of that name.
  auto key = [](const SceneObject& o) { return o.Path().find('/') == std::string::npos ? o.Name() : o.Path(); };
  std::map<std::string, int> count, seen;
  for (SceneObject* o : all) ++count[key(*o)];
  for (SceneObject* o : all) {
    const std::string path = o->Path();
    if (path.find_first_of(" \t\"[]#:") != std::string::npos) continue;
    const std::string k = key(*o);
    const int index = seen[k]++;
    const std::string name = count[k] > 1 ? path + "#" + std::to_string(index) : path;
    out.objects.push_back(name);
    if (o->GetComponent<Button>()) out.buttons.push_back(name);
    if (o->GetComponent<Collider>()) out.colliders.push_back(name);
    if (o->GetComponent<NavMeshAgent>()) out.walks = true;
  }
}

const std::vector<LevelTargets>& ShippedLevels() {
  static const std::vector<LevelTargets> levels = [] {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(SourceTreeRoot() / "levels"))
      if (entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<LevelTargets> out;
    for (const auto& file : files) {
      LevelTargets level{.file = "levels/" + file.filename().string()};
      World world(GameRegistry(), HeadlessOptions());
      world.LoadLevel(file);
      CollectTargets(world.GetScene(), level);
      out.push_back(std::move(level));
    }
    return out;
  }();
  return levels;
}

// Values drawn from the input's bytes; zeros once they run out.
class Draw {
 public:
  explicit Draw(std::span<const std::uint8_t> data) : data_(data) {}
  bool Done() const { return pos_ >= data_.size(); }
  std::uint8_t Byte() { return pos_ < data_.size() ? data_[pos_++] : 0; }
  std::uint32_t Bytes(int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | Byte();
    return v;
  }
  /// lo..hi, both included (hi - lo below 2^32).
  std::int64_t Int(std::int64_t lo, std::int64_t hi) {
    const std::uint64_t span = static_cast<std::uint64_t>(hi - lo) + 1;
    const int n = span <= 0x100 ? 1 : span <= 0x10000 ? 2 : 4;
    return lo + static_cast<std::int64_t>(Bytes(n) % span);
  }
  template <class T>
  const T& Pick(const std::vector<T>& from) {
    return from[static_cast<std::size_t>(Int(0, static_cast<std::int64_t>(from.size()) - 1))];
  }
  /// A number as a script writes it: mostly everyday values, then the edges of float and
  /// of the counters the game keeps, and now and then one no float holds (a line the runner
  /// refuses, which ends the run).
  double Number() {
    static const double edges[] = {0, -0.0, 1, -1, 0.5, 1e-45, 1.4e-45, 1e-38, 1.1754944e-38, 3e38, 3.4028234e38,
                                   -3.4028234e38, 3e8, 1e9, 1e11, 9.5e12, -9.5e12, 2147483647, 2147483648,
                                   -2147483649, 9.3e18, 1e-300, -5, 1e5, 1.0 / 60, 1e-7};
    static const double beyond[] = {3.4028236e38, 3.5e38, 1e39, -1e39, 1e300, 1.7e308, -1.7e308};
    const int kind = Byte() % 16;
    if (kind < 6) return static_cast<double>(Int(-100, 100));
    if (kind < 9) return static_cast<double>(Int(-100000, 100000)) / 1000;
    if (kind < 12) return static_cast<double>(Int(-3000, 3000)) / 100;
    if (kind < 14) return edges[Int(0, std::size(edges) - 1)];
    if (kind == 14) {
      const std::uint32_t bits = Bytes(4);
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return std::isfinite(f) ? f : 3.4028234e38f;
    }
    if (Byte() % 2) return beyond[Int(0, std::size(beyond) - 1)];
    const std::uint64_t bits = static_cast<std::uint64_t>(Bytes(4)) << 32 | Bytes(4);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return std::isfinite(d) ? d : 1.7e308;
  }
  /// Mostly within lo..hi; one time in eight anywhere in edgeLo..edgeHi.
  std::int64_t Mostly(std::int64_t lo, std::int64_t hi, std::int64_t edgeLo, std::int64_t edgeHi) {
    return Byte() % 8 ? Int(lo, hi) : Int(edgeLo, edgeHi);
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
};

std::string Text(double d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.17g", d);
  return buf;
}
std::string Point(Draw& draw) {
  const double x = draw.Number(), y = draw.Number(), z = draw.Number();
  return "[" + Text(x) + "," + Text(y) + "," + Text(z) + "]";
}
std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Dates of every year, and now and then one past the calendar's ends or a month's or a
// day's (which the runner refuses).
std::string DateTime(Draw& draw) {
  static const std::vector<std::int64_t> years = {1, 2, 1970, 2026, 2027, 2028, 2038, 9998, 9999};
  const std::int64_t year = draw.Byte() % 2 ? draw.Pick(years) : draw.Mostly(1, 9999, 0, 10000);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld", static_cast<long long>(year),
                static_cast<long long>(draw.Mostly(1, 12, 0, 13)), static_cast<long long>(draw.Mostly(1, 28, 0, 32)),
                static_cast<long long>(draw.Mostly(0, 23, 0, 24)), static_cast<long long>(draw.Mostly(0, 59, 0, 60)),
                static_cast<long long>(draw.Mostly(0, 59, 0, 60)));
  return buf;
}

}  // namespace

std::string CommandsScript(std::span<const std::uint8_t> data) {
  Quiet();
  const std::vector<LevelTargets>& levels = ShippedLevels();
  Draw draw(data);
  const LevelTargets& level = draw.Pick(levels);
  std::string script = "level " + level.file + "\n";
  int frames = kFrameBudget;
  // Up to n frames of the budget left; what it spends is taken off.
  auto spend = [&frames, &draw](int n) {
    const int k = static_cast<int>(draw.Int(0, std::max(0, std::min(n, frames))));
    frames -= k;
    return k;
  };
  static const std::vector<std::string> zones = {"UTC", "Europe/Berlin", "America/New_York", "Australia/Lord_Howe",
                                                 "Pacific/Kiritimati", "Asia/Kathmandu", "America/St_Johns",
                                                 "Nowhere/Zone"};
  static const std::vector<std::string> balances = {"shopcurrency"};
  for (int line = 0; line < kMaxCommands && !draw.Done(); ++line) {
    std::string c;
    switch (draw.Byte() % 20) {
      case 0: {
        const int n = spend(60);
        c = "frames " + std::to_string(n);
        if (draw.Byte() % 2) c += " " + Text(draw.Byte() % 8 ? std::fabs(draw.Number()) : draw.Number());
        break;
      }
      case 1: {
        // The frames a move runs are its seconds over its step: at most the budget allows.
        const int n = spend(90);
        c = "move " + Text(draw.Number()) + " " + Text(draw.Number());
        if (draw.Byte() % 2) {
          c += " " + Text(n / 30.0);
        } else {
          const double dt = draw.Byte() % 8 ? std::fabs(draw.Number()) : draw.Number();
          const double seconds = n * dt;
          c += " " + Text(std::isfinite(seconds) ? seconds : 0) + " " + Text(dt);
        }
        break;
      }
      case 2:
        c = "look " + Text(draw.Number()) + " " + Text(draw.Number());
        break;
      case 3:
        // What a tap can hit; a level without colliders (a menu) is tapped on the screen.
        if (level.colliders.empty()) c = "tap-screen " + Text(draw.Number()) + " " + Text(draw.Number());
        else c = "tap " + draw.Pick(level.colliders);
        break;
      case 4:
        c = "tap-screen " + Text(draw.Number()) + " " + Text(draw.Number());
        break;
      case 5:
        c = "tap-at " + (draw.Byte() % 4 ? draw.Pick(level.objects) : std::string("none")) + " " +
            Text(draw.Number()) + " " + Text(draw.Number());
        break;
      case 6:
        c = "place " + draw.Pick(level.objects) + " " + Point(draw);
        break;
      case 7:
        c = "raycast " + Point(draw) + " " + Point(draw) + " " + Text(draw.Number());
        if (draw.Byte() % 2) c += " " + std::to_string(draw.Bytes(4));
        break;
      case 8:
        c = "clock " + Quoted(DateTime(draw));
        if (draw.Byte() % 2) c += " " + Quoted(draw.Pick(zones));
        break;
      case 9:
        c = "clock-advance " + Text(draw.Number());
        break;
      case 10:
        c = "set-timescale " + Text(draw.Number());
        break;
      case 11:
      case 12:
      case 13:
      case 15:
        // The buttons are how a player buys, unlocks and collects.
        if (!level.buttons.empty()) c = "click " + draw.Pick(level.buttons);
        break;
      case 14:
        c = "input " + Text(draw.Number()) + " " + Text(draw.Number()) + " " + Text(draw.Number()) + " " +
            Text(draw.Number());
        break;
      case 16:
        c = "prefs-set " + draw.Pick(balances) + " " + std::to_string(draw.Int(-2147483648LL, 2147483647LL));
        break;
      case 17:
        c = "screen " + std::to_string(draw.Int(-2, 5000)) + " " + std::to_string(draw.Int(-2, 5000));
        break;
      case 18:
        c = draw.Byte() % 8 ? "get-clock" : "reload";
        break;
      default:
        if (level.walks) c = "walk-trail " + Text(spend(60) / 60.0);
        break;
    }
    if (!c.empty()) script += c + "\n";
  }
  return script;
}

int CommandsInput(std::span<const std::uint8_t> data) {
  const std::string script = CommandsScript(data);
  ScenarioOptions options;
  options.dataRoot = SourceTreeRoot();
  options.prefsPath = ":memory:";
  std::ostringstream out, err;
  return RunScenarioText(script, "commands.scenario", options, out, err);
}

}  // namespace seeker::fuzz
