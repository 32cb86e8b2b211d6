#pragma once
// A component that writes every lifecycle call into one journal, and a scene
// fixture driven by explicit frame steps with a fixed seed.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/kernel/host.h"
#include "core/kernel/program_state.h"
#include "core/kernel/scene.h"

namespace seeker {
// Readable failures for the math types.
inline void PrintTo(Vector3 v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
inline void PrintTo(Quaternion q, std::ostream* os) {
  *os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
}  // namespace seeker

namespace seeker::testing {

/// Every entry of the current test, in order: "Object.Step", or a frame marker "#3".
inline std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

inline void Note(std::string entry) { Journal().push_back(std::move(entry)); }

/// Position of the first entry equal to `entry`, or -1.
inline int IndexOf(std::string_view entry, int from = 0) {
  const auto& j = Journal();
  for (int i = from; i < static_cast<int>(j.size()); ++i)
    if (j[i] == entry) return i;
  return -1;
}

/// Position of the last entry equal to `entry`, or -1.
inline int LastIndexOf(std::string_view entry) {
  const auto& j = Journal();
  for (int i = static_cast<int>(j.size()); i-- > 0;)
    if (j[i] == entry) return i;
  return -1;
}

inline int CountOf(std::string_view entry) {
  return static_cast<int>(std::count(Journal().begin(), Journal().end(), entry));
}

/// The entries that start with `prefix` ("A." gives all of A's steps).
inline std::vector<std::string> EntriesOf(std::string_view prefix) {
  std::vector<std::string> out;
  for (const auto& e : Journal())
    if (std::string_view(e).starts_with(prefix)) out.push_back(e);
  return out;
}

/// Logs "<object name>.<Step>" for each lifecycle step. The hooks let a test act
/// from inside a step; set them inside a batch to catch the creation step.
class Recorder : public Component {
 public:
  static const ComponentType& StaticType() {
    static const ComponentType type = ComponentType::Builder<Recorder>("Recorder").Build();
    return type;
  }
  const ComponentType& GetType() const override { return StaticType(); }

  std::function<void(Recorder&)> onCreate;
  std::function<void(Recorder&)> onBeforeFirstFrame;
  std::function<void(Recorder&)> onFrame;
  std::function<void(Recorder&)> onDestroy;

  void OnCreate() override {
    Log("Create");
    if (onCreate) onCreate(*this);
  }
  void OnEnable() override { Log("Enable"); }
  void OnDisable() override { Log("Disable"); }
  void OnBeforeFirstFrame() override {
    Log("BeforeFirstFrame");
    if (onBeforeFirstFrame) onBeforeFirstFrame(*this);
  }
  void OnFrame() override {
    Log("Frame");
    if (onFrame) onFrame(*this);
  }
  void OnDestroy() override {
    Log("Destroy");
    if (onDestroy) onDestroy(*this);
  }

  void Log(std::string_view step) { Note(Owner().Name() + "." + std::string(step)); }
};

class SceneTest : public ::testing::Test {
 protected:
  static constexpr float kStep = 0.25f;  // exact in binary, so timers land on whole frames

  void SetUp() override {
    ProgramState::Reset();
    Journal().clear();
  }

  /// Runs `frames` frames, each preceded by a marker "#<frame number>".
  void Step(int frames = 1, float unscaledDeltaTime = kStep) {
    for (int i = 0; i < frames; ++i) {
      Note("#" + std::to_string(scene.GetTime().frameCount + 1));
      scene.Frame(unscaledDeltaTime);
    }
  }

  /// A new object carrying a Recorder.
  Recorder& Spawn(std::string name, SceneObject* parent = nullptr) {
    return scene.CreateObject(std::move(name), parent).AddComponent<Recorder>();
  }

  seeker::Host host;
  seeker::Scene scene{host, 1};
};

}  // namespace seeker::testing
