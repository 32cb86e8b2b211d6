#pragma once
// Generated levels of any size, for the scale benchmarks and the tests that count
// per-object costs: N root objects of four components each, two references per
// object (an ActiveSwitch's target and a Button's binding, both to other objects).

#include <string>
#include <string_view>

#include "app/lib/registry.h"
#include "core/kernel/reflect.h"
#include "core/kernel/scene.h"

namespace seeker::testing {

/// A component with the smallest per-frame step: it turns a number.
class Spinner : public Component {
 public:
  static const ComponentType& StaticType() {
    static const ComponentType type =
        ComponentType::Builder<Spinner>("Spinner").Field("speed", &Spinner::speed).Build();
    return type;
  }
  const ComponentType& GetType() const override { return StaticType(); }
  void OnFrame() override { angle += speed * GetTime().deltaTime; }

  float speed = 90;
  float angle = 0;
};

/// The game's component types and Spinner.
inline const ComponentRegistry& GeneratedLevelRegistry() {
  static const ComponentRegistry registry = [] {
    ComponentRegistry r;
    for (const ComponentType* t : GameRegistry().All()) r.Add(*t);
    r.Add(Spinner::StaticType());
    return r;
  }();
  return registry;
}

/// The level text. With `spinners`, each object's second component is a Spinner
/// (a per-frame step) instead of a FillSprite (none).
inline std::string GeneratedLevel(int objects, bool spinners = false) {
  std::string out;
  out.reserve(static_cast<std::size_t>(objects) * 420 + 64);
  auto name = [&](int i) { return "Object" + std::to_string(i); };
  out += "{\n  \"name\": \"generated\",\n  \"objects\": [\n";
  for (int i = 0; i < objects; ++i) {
    std::string self = name(i);
    std::string target = name((i * 7 + 1) % objects);
    std::string bound = name((i * 13 + 3) % objects);
    out += "    {\"name\": \"" + self + "\", \"tag\": \"Generated\", \"position\": [" + std::to_string(i % 100) + ", 0, " +
           std::to_string(i / 100) + "],\n";
    out += "     \"components\": [\n";
    out += "       {\"type\": \"TextLabel\", \"fields\": {\"text\": \"" + self + "\"}},\n";
    out += spinners ? "       {\"type\": \"Spinner\", \"fields\": {\"speed\": " + std::to_string(30 + i % 60) + "}},\n"
                    : "       {\"type\": \"FillSprite\", \"fields\": {\"fillAmount\": 0.5}},\n";
    out += "       {\"type\": \"ActiveSwitch\", \"fields\": {\"target\": \"" + target + "\"}},\n";
    out += "       {\"type\": \"Button\", \"fields\": {\"onClick\": [{\"target\": \"" + bound +
           ":ActiveSwitch\", \"operation\": \"Toggle\", \"arguments\": []}]}}\n";
    out += "     ]}";
    out += i + 1 < objects ? ",\n" : "\n";
  }
  out += "  ]\n}\n";
  return out;
}

/// `count` objects in groups of ten, a root and nine children, each with one component
/// (`component` at the root, `childComponent` below, each a JSON component), the roots
/// spread on a grid: colliders all in one place would make a bounding-volume tree
/// degenerate.
inline std::string GroupedLevel(int count, const std::string& component = R"({"type": "TextLabel"})",
                                const std::string& childComponent =
                                    R"({"type": "TextLabel", "fields": {"text": "x"}})") {
  std::string text = R"({"name": "large", "objects": [)";
  for (int g = 0; g < count / 10; ++g) {
    text += g ? "," : "";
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

}  // namespace seeker::testing
