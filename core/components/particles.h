#pragma once
// A small particle system: particles emitted at a rate, moving out at a speed
// for a lifetime, with child systems that advance along with it. It advances by
// the scaled frame time in its own per-frame step; Simulate advances it by any
// time without restarting it. Its renderer draws it with a sorting order.

#include <cstdint>
#include <vector>

#include "core/components/render.h"
#include "core/kernel/math.h"
#include "core/kernel/scene.h"

namespace seeker {

/// The most particles alive at once across every particle system of the scene. Past it
/// no system emits (the log says so once) until particles die.
inline constexpr int kSceneParticleBudget = 20000;

class ParticleSystem : public Component {
 public:
  ~ParticleSystem() override;

  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  /// Particles emitted per second.
  float emissionRate = 10;
  /// Seconds a particle lives.
  float lifetime = 1;
  /// Units per second, outward from the system's position.
  float speed = 1;
  /// The most particles alive at once. [Limit: 0..10000]
  int maxParticles = 100;
  /// Systems advanced together with this one by Simulate.
  std::vector<Handle<ParticleSystem>> children;
  bool playOnAwake = true;

  struct Particle {
    Vector3 position;
    Vector3 velocity;
    float age = 0;
  };

  /// Advances by `seconds`, and the child systems too when `withChildren`; with
  /// `restart` it first clears every particle and the system's time.
  void Simulate(float seconds, bool withChildren = true, bool restart = false);
  void Play() { playing_ = true; }
  void Stop() { playing_ = false; }
  bool IsPlaying() const { return playing_; }
  int ParticleCount() const { return static_cast<int>(particles_.size()); }
  /// Seconds the system has advanced since it started.
  float SystemTime() const { return time_; }
  const std::vector<Particle>& Particles() const { return particles_; }
  /// Whether following the child systems comes back to this one.
  bool LeadsBackToItself() const;
  /// Particles alive now across every system.
  static int SceneParticleCount();

  void OnCreate() override;
  void OnFrame() override;

 private:
  void Advance(float seconds);
  void Forget(std::size_t count);
  std::vector<Particle> particles_;
  float time_ = 0;
  float emitDebt_ = 0;
  std::uint32_t noise_ = 0x9e3779b9u;
  bool simulating_ = false;  // child systems that lead back here are not advanced twice
  bool playing_ = false;
};

/// Draws the particles of the ParticleSystem on the same object.
class ParticleSystemRenderer : public Renderer {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }
  Bounds WorldBounds() const override;
};

}  // namespace seeker
