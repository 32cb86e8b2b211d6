// A level of 100,000 objects loads and is torn down in time that grows in proportion
// to its size, and so does one of 100,000 colliders: each measured against a tenth of
// it in the same run, so that the machine's speed and load cancel out.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>

#include "core/components/physics.h"
#include "core/components/ui.h"
#include "host/level_loader.h"
#include "host/physics_world.h"

namespace {

using namespace seeker;

const ComponentRegistry& Registry() {
  static const ComponentRegistry registry = [] {
    ComponentRegistry r;
    r.Add(TextLabel::StaticType());
    r.Add(BoxCollider::StaticType());
    return r;
  }();
  return registry;
}

// `count` objects: groups of ten, a root and nine children, each with a component
// (`component`: a JSON component without fields).
std::string LevelOf(int count, const std::string& component = R"({"type": "TextLabel"})",
                    const std::string& childComponent = R"({"type": "TextLabel", "fields": {"text": "x"}})") {
  std::string text = R"({"name": "large", "objects": [)";
  for (int g = 0; g < count / 10; ++g) {
    text += g ? "," : "";
    // Spread on a grid: colliders all in one place make any bounding-volume tree degenerate.
    const std::string at = "[" + std::to_string(g % 100 * 4) + ", 0, " + std::to_string(g / 100 * 4) + "]";
    text += R"({"name": "G)" + std::to_string(g) + R"(", "position": )" + at + R"(, "components": [)" + component +
            R"(], "children": [)";
    for (int c = 0; c < 9; ++c)
      text += std::string(c ? "," : "") + R"({"name": "C)" + std::to_string(c) + R"(", "position": [0, )" +
              std::to_string(c * 2 + 2) + R"(, 0], "components": [)" + childComponent + "]}";
    text += "]}";
  }
  return text + "]}";
}

// The process's CPU seconds so far: what the work costs, however busy the machine is
// with other programs (wall time made this test fail when the machine was loaded).
// WebAssembly has no CPU clock: there, where the program has one thread, the monotonic one.
double CpuSeconds() {
  timespec t{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU seconds to load `text` into a fresh scene (with a collision world), step the world
// once and tear the scene down.
double LoadAndTearDown(const std::string& text) {
  const double start = CpuSeconds();
  {
    Host host;
    PhysicsWorld physics;
    host.Provide<IPhysics>(&physics);
    Scene scene(host);
    LoadLevelText(scene, Registry(), nullptr, text, "large.json");
    physics.Step(scene);
  }
  return CpuSeconds() - start;
}

// Seconds for the large level against the small one, the small one at its best of three;
// the large run is measured again when the first one landed on a busy moment.
std::pair<double, double> Measure(const std::string& small, const std::string& large, double bound) {
  double smallSeconds = 1e9;
  for (int i = 0; i < 3; ++i) smallSeconds = std::min(smallSeconds, LoadAndTearDown(small));
  double largeSeconds = LoadAndTearDown(large);
  for (int i = 0; i < 2 && largeSeconds >= bound * smallSeconds; ++i)
    largeSeconds = std::min(largeSeconds, LoadAndTearDown(large));
  return {smallSeconds, largeSeconds};
}

// Quadratic teardown makes this 100 times the small run instead of 10; so did a linear
// search for a collider on every add and remove.
TEST(ManyObjectLevel, LoadsAndTearsDownInTimeProportionalToItsSize) {
  {
    const auto [smallSeconds, largeSeconds] = Measure(LevelOf(10'000), LevelOf(100'000), 30);
    RecordProperty("seconds10000", std::to_string(smallSeconds));
    RecordProperty("seconds100000", std::to_string(largeSeconds));
    // Ten times the objects; three times that again for caches and a busy machine.
    EXPECT_LT(largeSeconds, 30 * smallSeconds) << "10,000 objects: " << smallSeconds << " s, 100,000: " << largeSeconds
                                               << " s";
  }
  {
    const std::string box = R"({"type": "BoxCollider"})";
    // Twice the objects' margin: 100,000 colliders outgrow the processor's caches that
    // 10,000 fit in. A search or an erase per add and remove made this 100 times.
    const auto [smallSeconds, largeSeconds] = Measure(LevelOf(10'000, box, box), LevelOf(100'000, box, box), 20);
    RecordProperty("colliderSeconds10000", std::to_string(smallSeconds));
    RecordProperty("colliderSeconds100000", std::to_string(largeSeconds));
    EXPECT_LT(largeSeconds, 20 * smallSeconds) << "10,000 colliders: " << smallSeconds
                                               << " s, 100,000: " << largeSeconds << " s";
  }
}

}  // namespace
