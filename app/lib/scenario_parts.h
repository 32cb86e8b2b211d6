#pragma once
// What the parts of the scenario runner share: the command table, the script's lines,
// values as JSON, the run's state, and the members a command reads or writes. Only the
// app/lib/scenario*.cpp files include it.

#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/lib/scenario.h"
#include "core/kernel/log.h"
#include "core/kernel/reflect.h"
#include "core/services/preferences.h"
#include "host/json_text.h"

namespace seeker {

namespace scenario_detail {

using Json = nlohmann::ordered_json;

constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();

struct Command {
  std::string name;
  std::string usage;
  std::size_t minArgs = 0;
  std::size_t maxArgs = 0;
  ScenarioHandler handler;
};

std::vector<Command>& CommandTable();
void AddCommand(std::string name, std::string usage, ScenarioHandler handler);
const Command* FindCommand(std::string_view name);
void RegisterBuiltinCommands();

struct ScriptLine {
  int number = 0;
  std::vector<std::string> words;
  std::vector<std::size_t> columns;  // where each word starts, 1-based
};

// The run's own store (ScenarioOptions::prefsPath, `--prefs`) does not open: a problem of how the
// run was started, not of the line that first needed the store.
class StoreOptionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The run reached the frame it was to stop at (ScenarioOptions::untilFrame).
class RunStopped : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};


// Arguments are echoed in messages: long or raw ones are cut and escaped.
std::string Echo(std::string_view arg);
// Splits on whitespace; a "quoted string" (JSON escapes) or a [bracketed array] is one word.
bool SplitWords(std::string_view line, std::vector<std::string>& words, std::vector<std::size_t>& columns,
                std::string& error);

// A float field's value printed with the fewest digits that read back as that float.
double Tidy(double d);
std::string ComponentName(const Component& c);
Json ToJson(const Value& v, const FieldType* type = nullptr);
std::string Dump(const Json& j);
std::optional<double> AsNumber(const Value& v);

// The limits of the commands that run frames or set time (scenario_limits.cpp); each
// parser throws a ScenarioError naming the limit.
constexpr std::int64_t kMaxCommandFrames = 10'000'000;
constexpr double kMaxFrameStep = 3600;
// N of `frames`: 0 to kMaxCommandFrames.
std::int64_t ParseFrameCount(ScenarioContext& ctx, std::string_view arg);
// A frame step in seconds, up to kMaxFrameStep: 0 or more, or above 0 (not 0 as a float).
float ParseFrameStep(ScenarioContext& ctx, std::string_view arg, bool zeroAllowed);
// The frames of `step` seconds that SECONDS (0 or more) takes, at most kMaxCommandFrames.
std::int64_t FramesFor(ScenarioContext& ctx, std::string_view secondsArg, float step);
// A time scale: a number of 0 or more, within the float range.
float ParseTimeScale(ScenarioContext& ctx, std::string_view arg);

}  // namespace scenario_detail

struct ScenarioContext::State {
  using Json = scenario_detail::Json;
  using ScriptLine = scenario_detail::ScriptLine;

  ScenarioOptions options;
  const ComponentRegistry* registry = nullptr;
  std::string fileName;
  int line = 0;
  const ScriptLine* current = nullptr;  // the line running, for columns
  std::ostream* out = nullptr;
  std::ostream* err = nullptr;
  std::unique_ptr<World> world;
  int passed = 0;
  int failed = 0;
  // Log lines captured since the last `log` or `expect-log`.
  std::vector<LogLine> logWindow;
  // Steps to run as the run ends (ScenarioContext::AtEnd).
  std::vector<std::function<void(World&)>> atEnd;
  // Values kept by `keep`, by the name the script gave them.
  std::map<std::string, Value> kept;
  // Raises counted by `record`, by "Type.Event".
  std::map<std::string, std::shared_ptr<std::int64_t>> raised;

  Json LineJson() const { return Json{{"line", line}}; }
  // Flushed line by line: what ran is on record even if the process then dies.
  void Emit(const Json& j) const { *out << scenario_detail::Dump(j) << '\n' << std::flush; }
  void ReportError(const std::string& raw) const {
    // Handlers echo their arguments; a huge or raw one must not flood or garble the terminal.
    const std::string message = EscapeForEcho(raw, 2000);
    *err << fileName << ":" << line << ": error: " << message << '\n';
    Json j = LineJson();
    j["file"] = fileName;
    j["error"] = message;
    Emit(j);
  }
  // The column in the running line where `arg` (a view into one of its words) starts, or 0.
  std::size_t ColumnOf(std::string_view arg) const {
    if (!current) return 0;
    for (std::size_t k = 0; k < current->words.size(); ++k) {
      const std::string& w = current->words[k];
      if (arg.data() >= w.data() && arg.data() <= w.data() + w.size())
        return current->columns[k] + static_cast<std::size_t>(arg.data() - w.data());
    }
    return 0;
  }
  // Opening a store may report on the log (a damaged file moved aside): the person running
  // the script hears of it on stderr as a demo would tell them, and the log window keeps it.
  template <typename Open>
  void TellingStoreNotices(Open open) {
    TakeLog();
    const std::size_t before = logWindow.size();
    open();
    TakeLog();
    for (std::size_t i = before; i < logWindow.size(); ++i)
      if (logWindow[i].level != LogLevel::Info)
        *err << "[" << LogLevelName(logWindow[i].level) << "] " << logWindow[i].text << '\n';
  }
  void TakeLog() {
    for (LogLine& l : Log::TakeCaptured()) logWindow.push_back(std::move(l));
  }
};

namespace scenario_detail {

// Checks every line's words and command, and that every `repeat` has its `end`, before
// anything runs.
bool ParseScript(std::string_view text, ScenarioContext::State& s, std::vector<ScriptLine>& lines);
// For each `repeat` the index of its `end`, and for each `end` that of its `repeat`.
std::vector<std::size_t> BlockPartners(const std::vector<ScriptLine>& lines);

}  // namespace scenario_detail

}  // namespace seeker
