// The seeker executable: `seeker play [LEVEL]`, `seeker run SCENARIO`, `seeker demo`,
// `seeker bake LEVEL...`.

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/lib/bake.h"
#include "app/lib/demo.h"
#include "app/lib/play.h"
#include "app/lib/registry.h"
#include "app/lib/scenario.h"
#include "app/lib/types.h"
#include "app/window_loader.h"
#include "host/preferences.h"

namespace {

// Exit status for a command line that can't be used, kept apart from the 1 that Run and main
// return for failures while working.
constexpr int kUsageError = 2;

void PrintUsage(std::ostream& out) {
  out << "Usage: seeker [OPTIONS] COMMAND\n"
         "\n"
         "Commands:\n"
         "  play [LEVEL]   play in a window (LEVEL: a level file or a name in levels/; default menu)\n"
         "  run SCENARIO   run a scenario script headless; prints JSON lines, exits 1 on a failure\n"
         "  demo           play the search game headless as a player would\n"
         "  bake LEVEL...  write each level's navmesh beside it (LEVEL: a file or a name in levels/)\n"
         "  types [TYPE]   list the component types a level can use: fields, required fields, operations\n"
         "\n"
         "Options:\n"
         "  --window       run: play the scenario in a window (a real GL context; fails without one)\n"
         "  --mute         play: no sound (otherwise OpenAL Soft, silent where no device opens)\n"
         "  --size WxH     play: the window's size in pixels (default 540x960, a phone's 9:16)\n"
         "  --frames N     play: stop after N frames\n"
         "  --record FILE  play: write the session's replay to FILE when the window closes (F9: now)\n"
         "  --until FRAME  run: stop at that frame (with --window: the window stays open there)\n"
         "  --seed N       seed of the random generator (default 1)\n"
         "  --prefs PATH   preferences store, or :memory: (run: :memory:; demo: the user's store)\n"
         "  --data DIR     folder with levels/ and assets/ (default: the source tree)\n"
         "  --help         this text\n"
         "  --version      the version\n"
         "\n"
         "Playing (seeker play):\n"
      << seeker::kPlayControls
      << "\n"
         "Scenario commands (docs/scenarios.md):\n";
  // Taken from the scenario command table, so a command added there appears in the help without an
  // edit here. The space is written only when there is usage text to follow the name.
  for (const seeker::ScenarioCommandInfo& c : seeker::ScenarioCommands())
    out << "  " << c.name << (c.usage.empty() ? "" : " ") << c.usage << "\n";
}

int UsageError(const std::string& message) {
  std::cerr << "seeker: " << message << "\nTry 'seeker --help'.\n";
  return kUsageError;
}

// Prefers the source tree, then the current folder, taking whichever holds levels/. If neither
// does, it still returns the source tree and leaves Run to check that the folder exists.
std::filesystem::path DefaultDataRoot() {
  const std::filesystem::path source = seeker::SourceTreeRoot();
  // The error_code overloads turn a failed lookup into false instead of an exception, so the next
  // candidate still gets its try.
  std::error_code ec;
  if (std::filesystem::is_directory(source / "levels", ec)) return source;
  if (std::filesystem::is_directory("levels", ec)) return std::filesystem::current_path(ec);
  return source;
}

// What Parse read, before any command gives it meaning. The optional members stay empty when their
// option is absent, so each command can apply its own default. An option given twice keeps its
// last value.
struct CommandLine {
  std::optional<std::uint64_t> seed;
  std::optional<std::string> prefs;
  std::optional<std::filesystem::path> data;
  bool help = false;
  bool version = false;
  bool window = false;
  bool mute = false;
  int width = 540;
  int height = 960;
  // 0 is also what stays here when --frames is absent.
  int frames = 0;
  std::string record;
  std::int64_t until = 0;
  std::vector<std::string> words;  // the command and its arguments
};

// Reads plain decimal digits only, so a sign, a space or an empty text gives nullopt. Parse also
// uses it for sizes and frame counts, and checks their ranges itself.
std::optional<std::uint64_t> ParseSeed(std::string_view text) {
  // The largest 64-bit value, 18446744073709551615, has 20 digits. Longer text is refused even if
  // it is only padded with leading zeros.
  if (text.empty() || text.size() > 20) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t next = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Unsigned arithmetic wraps on overflow, and dividing back exposes it: 18446744073709551616
    // wraps to 0 at its last digit, and 0 / 10 is not the value held before. Without overflow the
    // division always returns that value.
    if (next / 10 != value) return std::nullopt;
    value = next;
  }
  return value;
}

// Returns an error message, or an empty string.
std::string Parse(int argc, char** argv, CommandLine& cl) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::optional<std::string> inlineValue;
    if (arg.starts_with("--")) {
      // Splits at the first '=' only, so --data=a=b gives the option --data and the value a=b.
      // Words without leading dashes are never split.
      if (auto eq = arg.find('='); eq != std::string::npos) {
        inlineValue = arg.substr(eq + 1);
        arg.resize(eq);
      }
    }
    // Yields the text after '=' if there was one, otherwise takes the next argument and moves i
    // past it, so a branch must call it only once. The next argument is taken even if it looks
    // like an option: "--seed --mute" fails with '--mute' as a bad seed. An inline value may be
    // empty, which is why the path options also test for that.
    auto value = [&]() -> std::optional<std::string> {
      if (inlineValue) return inlineValue;
      if (i + 1 < argc) return std::string(argv[++i]);
      return std::nullopt;
    };
    if (arg == "--help" || arg == "-h") {
      cl.help = true;
    } else if (arg == "--version") {
      cl.version = true;
    } else if (arg == "--seed") {
      auto v = value();
      if (!v) return "--seed needs a value";
      cl.seed = ParseSeed(*v);
      if (!cl.seed) return "--seed takes a non-negative integer, got '" + *v + "'";
    } else if (arg == "--prefs") {
      auto v = value();
      if (!v || v->empty()) return "--prefs needs a path or :memory:";
      cl.prefs = *v;
    } else if (arg == "--data") {
      auto v = value();
      if (!v || v->empty()) return "--data needs a folder";
      cl.data = *v;
    } else if (arg == "--window") {
      cl.window = true;
    } else if (arg == "--mute") {
      cl.mute = true;
    } else if (arg == "--size") {
      auto v = value();
      const auto x = v ? v->find('x') : std::string::npos;
      auto w = x == std::string::npos ? std::nullopt : ParseSeed(v->substr(0, x));
      auto h = x == std::string::npos ? std::nullopt : ParseSeed(v->substr(x + 1));
      // The limits are tested on the 64-bit numbers, before the casts to int below could cut them.
      // For 540x960 the x is at index 3, giving 540 and 960; in 540x960x2 the second part is
      // "960x2", which ParseSeed refuses.
      if (!w || !h || *w < 64 || *h < 64 || *w > 8192 || *h > 8192)
        return "--size takes WIDTHxHEIGHT, each 64..8192, got '" + v.value_or("") + "'";
      cl.width = static_cast<int>(*w);
      cl.height = static_cast<int>(*h);
    } else if (arg == "--frames") {
      auto v = value();
      auto n = v ? ParseSeed(*v) : std::nullopt;
      if (!n || *n > 100'000'000) return "--frames takes a count of frames, got '" + v.value_or("") + "'";
      cl.frames = static_cast<int>(*n);
    } else if (arg == "--record") {
      auto v = value();
      if (!v || v->empty()) return "--record needs a FILE";
      cl.record = *v;
    } else if (arg == "--until") {
      auto v = value();
      auto n = v ? ParseSeed(*v) : std::nullopt;
      // 0 is refused because it is what cl.until holds when the option is absent.
      if (!n || *n == 0 || *n > 100'000'000) return "--until takes a frame number 1..100000000, got '" + v.value_or("") + "'";
      cl.until = static_cast<std::int64_t>(*n);
    } else if (arg.size() > 1 && arg.front() == '-') {
      // Reached only after every known option has been tried. A lone "-" is one character long and
      // so counts as a word.
      return "unknown option '" + arg + "'";
    } else {
      cl.words.push_back(arg);
    }
  }
  return {};
}

// Runs the command named by the first word and returns the process's exit status. The caller must
// make sure there is at least one word, as front() on an empty vector is undefined.
int Run(const CommandLine& cl) {
  const std::filesystem::path data = cl.data.value_or(DefaultDataRoot());
  // Checked before the command is looked at, so a bad folder is reported first, whichever command
  // was given.
  if (!std::filesystem::is_directory(data)) return UsageError("--data: no folder " + data.string());
  const std::string& command = cl.words.front();

  if (command == "run") {
    if (cl.words.size() != 2) return UsageError("run takes one SCENARIO file");
    seeker::ScenarioOptions options;
    options.dataRoot = data;
    // Set only when given, so a scenario otherwise keeps the default of ScenarioOptions; play and
    // demo fall back to the user's store instead.
    if (cl.prefs) options.prefsPath = *cl.prefs;
    if (cl.seed) options.seed = *cl.seed;
    options.untilFrame = cl.until;
    // Declared outside the if because options.frontEnd holds only a raw pointer: the window must
    // live until RunScenario returns.
    std::unique_ptr<seeker::ScenarioFrontEnd> window;
    if (cl.window) {
      std::string error;
      window = seeker::OpenWindowModuleScenarioFrontEnd(error);
      if (!window) {
        std::cerr << "seeker: run --window: no GL context, so the window scenario cannot run: " << error << "\n";
        return 1;
      }
      options.frontEnd = window.get();
    }
    return seeker::RunScenario(cl.words[1], options, std::cout, std::cerr);
  }
  if (command == "play") {
    if (cl.words.size() > 2) return UsageError("play takes at most one LEVEL");
    seeker::PlayOptions options;
    options.prefsPath = cl.prefs ? *cl.prefs : seeker::SqlitePreferences::DefaultPath().string();
    if (cl.seed) options.seed = *cl.seed;
    options.dataRoot = data.string();
    if (cl.words.size() == 2) options.level = cl.words[1];
    options.mute = cl.mute;
    options.width = cl.width;
    options.height = cl.height;
    options.frames = cl.frames;
    options.recordPath = cl.record;
    return seeker::RunPlayInWindowModule(options, std::cout, std::cerr);
  }
  if (command == "demo") {
    if (cl.words.size() != 1) return UsageError("demo takes no arguments");
    seeker::DemoOptions options;
    options.prefsPath = cl.prefs ? *cl.prefs : seeker::SqlitePreferences::DefaultPath().string();
    if (cl.seed) options.seed = *cl.seed;
    options.dataRoot = data.string();
    return seeker::RunDemo(options, std::cout);
  }
  if (command == "bake") {
    if (cl.words.size() < 2) return UsageError("bake takes one or more LEVEL files or names");
    // Passes every word after the command, in the order typed.
    return seeker::RunBake({cl.words.begin() + 1, cl.words.end()}, data, std::cout, std::cerr);
  }
  if (command == "types") {
    if (cl.words.size() > 2) return UsageError("types takes at most one TYPE");
    // An empty name asks PrintComponentTypes for the whole list, and that call can't fail; the
    // message below therefore always has a name to quote.
    const std::string only = cl.words.size() == 2 ? cl.words[1] : std::string();
    if (!seeker::PrintComponentTypes(seeker::GameRegistry(), only, std::cout)) {
      std::cerr << "seeker: types: no component type \"" << only << "\" (seeker types lists them all)\n";
      return 1;
    }
    return 0;
  }
  return UsageError("unknown command '" + command + "'");
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine cl;
  // Parse errors come before everything else, so --help beside an unknown option still ends as a
  // usage error. After that, help wins over version, and both win over a command.
  if (std::string error = Parse(argc, argv, cl); !error.empty()) return UsageError(error);
  if (cl.help) {
    PrintUsage(std::cout);
    return 0;
  }
  if (cl.version) {
    std::cout << "seeker " << seeker::ProgramVersion() << "\n";
    return 0;
  }
  // Keeps Run's need for a first word.
  if (cl.words.empty()) return UsageError("missing COMMAND (play, run, demo, bake or types)");
  // Handlers are tried in order, so the one for the preferences store stands ahead of the general
  // one to keep its own exit status.
  try {
    return Run(cl);
  } catch (const seeker::PreferencesError& e) {
    // The store named is not one the game may use: a usage problem, as a bad option is.
    std::cerr << "seeker: error: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "seeker: error: " << e.what() << "\n";
    return 1;
  }
}
