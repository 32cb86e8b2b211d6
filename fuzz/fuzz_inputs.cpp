#include "fuzz/fuzz_inputs.h"

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/lib/registry.h"
#include "app/lib/scenario.h"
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
  for (int i = 0; i < 3; ++i) world.Frame(1.0f / 30.0f);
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

}  // namespace seeker::fuzz
