// The limits of the commands that run frames or set time: how many frames one command
// may run, how long a frame step may be, and what a time scale may be. A line past
// them is refused with a message that names the limit, before anything runs.

#include <cmath>
#include <cstdio>
#include <string>

#include "app/lib/scenario_parts.h"

namespace seeker::scenario_detail {

namespace {
std::string Number(double d, int digits = 9) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*g", digits, d);
  return text;
}
}  // namespace

std::int64_t ParseFrameCount(ScenarioContext& ctx, std::string_view arg) {
  const std::int64_t n =
      ctx.ParseInt(arg, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
  if (n < 0) throw ScenarioError(Echo(arg) + " is out of range [0, " + std::to_string(kMaxCommandFrames) + "]");
  if (n > kMaxCommandFrames)
    throw ScenarioError("N " + Echo(arg) + " is more than the " + std::to_string(kMaxCommandFrames) +
                        " frames one command may run");
  return n;
}

float ParseFrameStep(ScenarioContext& ctx, std::string_view arg, bool zeroAllowed) {
  const double dt = ctx.ParseNumber(arg);
  // A step above 0 that a float holds only as 0 (1e-50) is 0.
  if (!(zeroAllowed ? dt >= 0 : dt > 0) || !(dt <= kMaxFrameStep) || (!zeroAllowed && static_cast<float>(dt) <= 0))
    throw ScenarioError("DT must be a number of seconds " + std::string(zeroAllowed ? "from 0 to " : "above 0, at most ") +
                        Number(kMaxFrameStep) + ", got " + Echo(arg));
  return static_cast<float>(dt);
}

std::int64_t FramesFor(ScenarioContext& ctx, std::string_view secondsArg, float step) {
  const double seconds = ctx.ParseNumber(secondsArg);
  if (!(seconds >= 0) || !std::isfinite(seconds))
    throw ScenarioError("SECONDS must be a number of seconds, 0 or more, got " + Echo(secondsArg));
  const double frames = std::round(seconds / step);
  if (!(frames <= static_cast<double>(kMaxCommandFrames)))
    throw ScenarioError(Echo(secondsArg) + " seconds in steps of " + Number(step, 6) + " s are " + Number(frames, 3) +
                        " frames, more than the " + std::to_string(kMaxCommandFrames) + " one command may run");
  return static_cast<std::int64_t>(frames);
}

float ParseTimeScale(ScenarioContext& ctx, std::string_view arg) {
  const float scale = ctx.ParseFloat(arg);  // within the float range
  if (!(scale >= 0)) throw ScenarioError("VALUE must be a time scale: a number of 0 or more, got " + Echo(arg));
  return scale;
}

}  // namespace seeker::scenario_detail
