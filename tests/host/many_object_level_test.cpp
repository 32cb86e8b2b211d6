// A level of 100,000 objects loads and is torn down in time that grows in proportion
// to its size: measured against a 10,000-object level in the same run, so that the
// machine's speed and load cancel out.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "core/components/ui.h"
#include "host/level_loader.h"

namespace {

using namespace seeker;

const ComponentRegistry& Registry() {
  static const ComponentRegistry registry = [] {
    ComponentRegistry r;
    r.Add(TextLabel::StaticType());
    return r;
  }();
  return registry;
}

// `count` objects: groups of ten, a root and nine children, each with a label.
std::string LevelOf(int count) {
  std::string text = R"({"name": "large", "objects": [)";
  for (int g = 0; g < count / 10; ++g) {
    text += g ? "," : "";
    text += R"({"name": "G)" + std::to_string(g) + R"(", "components": [{"type": "TextLabel"}], "children": [)";
    for (int c = 0; c < 9; ++c)
      text += std::string(c ? "," : "") + R"({"name": "C)" + std::to_string(c) +
              R"(", "components": [{"type": "TextLabel", "fields": {"text": "x"}}]})";
    text += "]}";
  }
  return text + "]}";
}

// Seconds to load `text` into a fresh scene and tear the scene down.
double LoadAndTearDown(const std::string& text) {
  const auto start = std::chrono::steady_clock::now();
  {
    Host host;
    Scene scene(host);
    LoadLevelText(scene, Registry(), nullptr, text, "large.json");
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Quadratic teardown makes this 100 times the small run instead of 10.
TEST(ManyObjectLevel, LoadsAndTearsDownInTimeProportionalToItsSize) {
  const std::string small = LevelOf(10'000);
  const std::string large = LevelOf(100'000);
  double smallSeconds = 1e9;
  for (int i = 0; i < 3; ++i) smallSeconds = std::min(smallSeconds, LoadAndTearDown(small));
  // The large run is measured again when the first one landed on a busy moment.
  double largeSeconds = LoadAndTearDown(large);
  if (largeSeconds >= 30 * smallSeconds) largeSeconds = std::min(largeSeconds, LoadAndTearDown(large));
  RecordProperty("seconds10000", std::to_string(smallSeconds));
  RecordProperty("seconds100000", std::to_string(largeSeconds));
  // Ten times the objects; three times that again for caches and a busy machine.
  EXPECT_LT(largeSeconds, 30 * smallSeconds) << "10,000 objects: " << smallSeconds << " s, 100,000: " << largeSeconds
                                             << " s";
}

}  // namespace
