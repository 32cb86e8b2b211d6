// Scenario commands for the wall clock, level loads by name and opened links.

#include <cmath>
#include <string>

#include "app/lib/scenario.h"
#include "app/lib/scenario_parts.h"
#include "core/kernel/clock.h"
#include "core/kernel/format.h"
#include "host/replay.h"
#include "host/wall_clock.h"

namespace seeker {

namespace {

// Clock gives null when the world has no clock that can be set. Every clock command here passes
// through this check, get-clock included, so none of them works on a world that runs on real time.
SettableWallClock& ClockOf(ScenarioContext& ctx) {
  SettableWallClock* clock = ctx.GetWorld().Clock();
  if (!clock) throw ScenarioError("this world runs on the real clock");
  return *clock;
}

// Writes ticks in the form the `clock` command reads, such as 2026-03-29T01:59:30. What is left
// below a whole second is not written.
std::string FormatLocal(std::int64_t ticks) {
  const CivilTime t = CivilFromTicks(ticks);
  std::string s;
  // Adds the zeros that bring the year to four digits. Year 33 goes 33, 330, 3300 and gets two
  // zeros: 0033. A year below 1 starts at 1000 and gets none; started at 0, the loop would never
  // end, since 0 times 10 stays 0.
  for (int y = t.year < 1 ? 1000 : t.year; y < 1000; y *= 10) s += '0';  // 0001-01-01 as the date is written
  AppendInt(s, t.year);
  s += '-';
  AppendTwoDigits(s, t.month);
  s += '-';
  AppendTwoDigits(s, t.day);
  s += 'T';
  AppendTwoDigits(s, t.hour);
  s += ':';
  AppendTwoDigits(s, t.minute);
  s += ':';
  AppendTwoDigits(s, t.second);
  return s;
}

// Reads the time once and takes the offset at that same instant, because a zone's offset changes
// over the year with daylight saving. The commands that move the clock call this last, so the
// script sees where the clock ended up.
void PrintClock(ScenarioContext& ctx) {
  SettableWallClock& clock = ClockOf(ctx);
  const LocalDateTime now = LocalNow(&clock);
  ctx.Print({{"local", Value(FormatLocal(now.ticks))},
             {"zone", Value(clock.Zone())},
             {"utcOffset", Value(static_cast<std::int64_t>(clock.UtcOffsetSeconds(now.utcTicks)))}});
}

}  // namespace

void RegisterEconomyScenarioCommands() {
  RegisterScenarioCommand("clock", "DATETIME [ZONE]", [](ScenarioContext& ctx, ScenarioArgs args) {
    SettableWallClock& clock = ClockOf(ctx);
    const std::string text = ctx.ParseText(args[0]);
    const std::optional<CivilTime> t = ParseCivilTime(text);
    if (!t)
      throw ScenarioError("DATETIME is a date of the calendar and a time, written 2026-03-29T01:59:30, got " +
                          scenario_detail::Echo(text));
    // Both or neither: a refused time leaves the zone as it was.
    const std::string was = clock.Zone();
    // The zone goes first because the local time is then read in it: the same DATETIME is another
    // instant in another zone. Without a ZONE the clock keeps the one it has.
    if (args.size() > 1) {
      const std::string zone = ctx.ParseText(args[1]);
      if (!clock.SetZone(zone)) throw ScenarioError("no time zone " + scenario_detail::Echo(zone) + " in the tz database");
    }
    // Refused when the instant leaves the calendar in UTC, though the local date is valid:
    // 0001-01-01T00:00:00 in a zone ahead of UTC falls before year 1.
    if (!clock.SetLocal(*t)) {
      // Copied before the old zone is put back, since the message has to name the zone that was
      // tried.
      const std::string zone = clock.Zone();
      clock.SetZone(was);
      throw ScenarioError(text + " in " + zone + " is outside the years 1 to 9999 in UTC");
    }
    PrintClock(ctx);
  });
  RegisterScenarioCommand("clock-advance", "SECONDS", [](ScenarioContext& ctx, ScenarioArgs args) {
    const double seconds = ctx.ParseNumber(args[0]);
    // 1e11 seconds (3,168 years) is more than the calendar spans; within it, the ticks
    // are an int64 with room to spare.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e11)
      throw ScenarioError("SECONDS must be a number of seconds from -1e11 to 1e11, got " + scenario_detail::Echo(args[0]));
    SettableWallClock& clock = ClockOf(ctx);
    // Rounded to the nearest tick. Negative seconds move the clock back.
    if (!clock.Advance(static_cast<std::int64_t>(std::llround(seconds * kTicksPerSecond))))
      throw ScenarioError("moving the clock by " + scenario_detail::Echo(args[0]) + " seconds from " +
                          FormatLocal(LocalNow(&clock).ticks) + " would take it outside the years 1 to 9999");
    PrintClock(ctx);
  });
  RegisterScenarioCommand("get-clock", "", [](ScenarioContext& ctx, ScenarioArgs) { PrintClock(ctx); });

  RegisterScenarioCommand("load-level", "NAME", [](ScenarioContext& ctx, ScenarioArgs args) {
    // Starts the load and returns; wait-load is what runs frames until it has ended.
    ctx.GetWorld().Loads().LoadLevelAsync(ctx.ParseText(args[0]));
  });
  RegisterScenarioCommand("load-hold", "SECONDS", [](ScenarioContext& ctx, ScenarioArgs args) {
    const double seconds = ctx.ParseNumber(args[0]);
    // The isfinite test is needed for NaN, which would pass both comparisons.
    if (!std::isfinite(seconds) || seconds < 0 || seconds > 86'400)
      throw ScenarioError("SECONDS must be a number of seconds from 0 to 86400, got " + args[0]);
    World& world = ctx.GetWorld();
    // A run being recorded gets this line written into its replay as it was typed, so that the
    // replay holds its load too. Recorder is null when nothing is recorded.
    if (ReplayRecorder* recorder = world.Recorder()) recorder->Scripted("load-hold " + args[0]);
    world.Loads().HoldNextLoad(seconds);
  });
  RegisterScenarioCommand("wait-load", "[MAX_FRAMES]", [](ScenarioContext& ctx, ScenarioArgs args) {
    // The default of 600 frames is 10 seconds of game time at the 1/60 step below.
    const auto max = args.empty() ? 600 : ctx.ParseInt(args[0], 1, 1'000'000);
    World& world = ctx.GetWorld();
    std::int64_t frames = 0;
    // With no load in progress the loop runs no frame, and the command passes with `frames` at 0.
    while (world.Loads().IsLoadingLevel() && frames < max) {
      world.Frame(1.0f / 60.0f);
      ++frames;
    }
    // Asked again because the loop stops for either reason: a load that ends on the very last
    // frame allowed still counts as ended.
    const bool ended = !world.Loads().IsLoadingLevel();
    ctx.Expect(ended, "level load ended", Value(true), Value(ended));
    ValueList problems;
    // Problems of the load are printed for the script's reader and do not fail the command.
    for (const LevelProblem& p : world.Loads().LastProblems()) problems.emplace_back(p.ToString());
    ctx.Print({{"frames", Value(frames)}, {"level", Value(world.LevelName())}, {"problems", Value(std::move(problems))}});
  });
  RegisterScenarioCommand("expect-level", "NAME", [](ScenarioContext& ctx, ScenarioArgs args) {
    const std::string name = ctx.ParseText(args[0]);
    const std::string& current = ctx.GetWorld().LevelName();
    ctx.Expect(current == name, "level", Value(name), Value(current));
  });
  RegisterScenarioCommand("expect-loading", "true|false", [](ScenarioContext& ctx, ScenarioArgs args) {
    const Value expected = ctx.ParseValue(args[0]);
    // ParseValue takes other kinds of value as well, so the type is checked here before the bool
    // is read below.
    if (!expected.As<bool>()) throw ScenarioError("expect-loading takes true or false");
    const bool loading = ctx.GetWorld().Loads().IsLoadingLevel();
    ctx.Expect(loading == *expected.As<bool>(), "level load in progress", expected, Value(loading));
  });

  RegisterScenarioCommand("expect-link", "URL|none", [](ScenarioContext& ctx, ScenarioArgs args) {
    LinkOpener& links = ctx.GetWorld().Links();
    ValueList opened;
    for (const std::string& l : links.Opened()) opened.emplace_back(l);
    if (args[0] == "none") {
      ctx.Expect(opened.empty(), "links opened", Value(ValueList{}), Value(opened));
    } else {
      const std::string url = ctx.ParseText(args[0]);
      // Exactly one link must have been opened, so the same URL opened twice fails. The size is
      // tested first because front() of an empty list is undefined.
      ctx.Expect(opened.size() == 1 && links.Opened().front() == url, "links opened", Value(ValueList{Value(url)}),
                 Value(opened));
    }
    // Each expect-link starts a new count: the next one sees the links opened after this line.
    links.Clear();
  });
}

}  // namespace seeker
