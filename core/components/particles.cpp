/*
 * Simulates particle systems on the CPU and gives their renderer its bounds. Each step, from a
 * frame or from Simulate, ages and moves the live particles, removes the expired ones and then
 * emits new ones from an accumulated fraction. All systems share one atomic count of live
 * particles, which caps emission across the scene. That count must match the particle lists, so
 * whatever removes particles reports it through Forget.
 */
#include "core/components/particles.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/kernel/log.h"

namespace seeker {

namespace {
// Atomic: a level load's worker may destroy the systems of a level it could not finish.
std::atomic<int> sceneParticles{0};
// Set when the budget stopped an emission; told again only once half the budget is free.
std::atomic<bool> budgetTold{false};
}  // namespace

// Particles still alive at destruction are given back, or they would use up the scene's budget for
// good.
ParticleSystem::~ParticleSystem() { Forget(particles_.size()); }

int ParticleSystem::SceneParticleCount() { return sceneParticles.load(std::memory_order_relaxed); }

void ParticleSystem::Forget(std::size_t count) {
  if (count == 0) return;
  // fetch_sub returns the count before the subtraction, so count is taken off again: with 300
  // alive and 40 forgotten it returns 300 and left is 260.
  const int left = sceneParticles.fetch_sub(static_cast<int>(count), std::memory_order_relaxed) - static_cast<int>(count);
  if (left < kSceneParticleBudget / 2) budgetTold.store(false, std::memory_order_relaxed);
}

const ComponentType& ParticleSystem::StaticType() {
  using P = ParticleSystem;
  static const ComponentType type = ComponentType::Builder<P>("ParticleSystem")
                                        .Field("emissionRate", &P::emissionRate)
                                        .Field("lifetime", &P::lifetime)
                                        .Field("speed", &P::speed)
                                        .Field("maxParticles", &P::maxParticles)
                                        .Field("children", &P::children)
                                        .Field("playOnAwake", &P::playOnAwake)
                                        .Private("time", &P::time_)
                                        .Operation("Play", &P::Play)
                                        .Operation("Stop", &P::Stop)
                                        .Operation("ParticleCount", &P::ParticleCount)
                                        .Validate([](const P& p, std::vector<std::string>& problems) {
                                          if (p.maxParticles < 0 || p.maxParticles > 10000)
                                            problems.push_back("maxParticles: must lie in 0..10000");
                                          // Written as a negated comparison so that NaN is
                                          // reported as well.
                                          if (!(p.lifetime >= 0)) problems.push_back("lifetime: must not be negative");
                                          if (p.LeadsBackToItself())
                                            problems.push_back("children: the child systems lead back to this one");
                                        })
                                        .Build();
  return type;
}

void ParticleSystem::OnCreate() {
  // Clamped before the cast below, where a negative value would turn into a huge reservation.
  // Reserving the full number lets emission run without reallocating unless maxParticles is raised
  // later.
  maxParticles = std::clamp(maxParticles, 0, 10000);
  particles_.reserve(static_cast<std::size_t>(maxParticles));
  playing_ = playOnAwake;
}

void ParticleSystem::OnFrame() { Advance(GetTime().deltaTime); }

// Walks the child systems with an explicit stack. The seen list ends loops that do not include
// this system: with this to A, A to B and B to A, the second visit to A is skipped and the result
// is false.
bool ParticleSystem::LeadsBackToItself() const {
  std::vector<const ParticleSystem*> seen, pending;
  for (const Handle<ParticleSystem>& child : children)
    if (const ParticleSystem* c = child.Get()) pending.push_back(c);
  while (!pending.empty()) {
    const ParticleSystem* s = pending.back();
    pending.pop_back();
    if (s == this) return true;
    if (std::find(seen.begin(), seen.end(), s) != seen.end()) continue;
    seen.push_back(s);
    for (const Handle<ParticleSystem>& child : s->children)
      if (const ParticleSystem* c = child.Get()) pending.push_back(c);
  }
  return false;
}

void ParticleSystem::Simulate(float seconds, bool withChildren, bool restart) {
  // Child systems that lead back here (set up so at run time) would recurse for ever.
  if (simulating_) return;
  // Stays set until the children are done, since it is what stops a loop of systems from
  // re-entering this one.
  simulating_ = true;
  if (restart) {
    // Must come before the clear, while the list still knows its size.
    Forget(particles_.size());
    particles_.clear();
    time_ = 0;
    emitDebt_ = 0;
  }
  Advance(seconds);
  if (withChildren)
    for (const Handle<ParticleSystem>& child : children)
      if (ParticleSystem* c = child.Get()) c->Simulate(seconds, true, restart);
  simulating_ = false;
}

void ParticleSystem::Advance(float seconds) {
  // A paused frame, a negative step and NaN all leave the system untouched.
  if (!(seconds > 0)) return;
  time_ += seconds;
  for (Particle& p : particles_) {
    p.age += seconds;
    p.position = p.position + p.velocity * seconds;
  }
  // Expired particles go before emission so that their room can be used in the same step. This
  // also runs while the system is not playing, so particles already out live on to their end.
  Forget(std::erase_if(particles_, [this](const Particle& p) { return p.age >= lifetime; }));
  if (!playing_) return;
  // Fractions carry over between steps: a rate of 50 over 0.03 seconds adds 1.5, which emits one
  // particle and keeps 0.5 for the next step.
  emitDebt_ += emissionRate * seconds;
  if (!(emitDebt_ >= 1)) {  // NaN too
    // A negative or NaN debt is reset; NaN would otherwise survive every later addition and stop
    // emission for good.
    if (!(emitDebt_ >= 0)) emitDebt_ = 0;
    return;
  }
  // The whole particles due now, as many as there is room for; the rest are dropped,
  // never counted out one by one (a huge rate would take for ever).
  const std::size_t max = static_cast<std::size_t>(std::max(maxParticles, 0));
  // maxParticles can be lowered below the number alive at run time; the comparison keeps the
  // unsigned subtraction from wrapping.
  const std::size_t own = particles_.size() < max ? max - particles_.size() : 0;
  const int free = kSceneParticleBudget - SceneParticleCount();
  const std::size_t room = std::min(own, static_cast<std::size_t>(std::max(free, 0)));
  // The debt is compared as a float before the cast, because converting a value too large for the
  // integer type is undefined.
  const std::size_t due = emitDebt_ < static_cast<float>(room) ? static_cast<std::size_t>(emitDebt_) : room;
  // The scene's budget, not the system's own most, held back particles that were due.
  if (room < own && emitDebt_ >= static_cast<float>(room) + 1 && !budgetTold.exchange(true, std::memory_order_relaxed)) {
    Log::Warning("Particles: " + std::to_string(kSceneParticleBudget) +
                 " are alive across the scene, the most there may be; systems emit again as they die");
  }
  // Only the fraction is kept, even when room ran out: a debt of 12.5 with room for 5 emits 5,
  // drops 7 and leaves 0.5, so no burst follows once room returns. An infinite debt restarts at 0.
  emitDebt_ = std::isfinite(emitDebt_) ? emitDebt_ - std::floor(emitDebt_) : 0;
  sceneParticles.fetch_add(static_cast<int>(due), std::memory_order_relaxed);
  const Vector3 origin = GetTransform().Position();
  for (std::size_t i = 0; i < due; ++i) {
    // A cheap deterministic direction; the game's random sequence is left alone.
    noise_ = noise_ * 1664525u + 1013904223u;
    // The top 24 bits of the noise become an angle from 0 up to a full turn.
    const float a = static_cast<float>(noise_ >> 8) * (6.2831853f / 16777216.0f);
    noise_ = noise_ * 1664525u + 1013904223u;
    const float y = static_cast<float>(noise_ >> 8) / 16777216.0f;
    // The horizontal part has length 1 and y runs from 0 to just under 1, so particles leave
    // sideways or upward, never downward.
    const Vector3 dir{std::cos(a), y, std::sin(a)};
    particles_.push_back({origin, dir * speed, 0});
  }
}

const ComponentType& ParticleSystemRenderer::StaticType() {
  static const ComponentType type =
      ComponentType::Builder<ParticleSystemRenderer>("ParticleSystemRenderer").Base(Renderer::StaticType()).Build();
  return type;
}

Bounds ParticleSystemRenderer::WorldBounds() const {
  const Vector3 p = GetTransform().Position();
  // Starting from the object's own position gives a system without particles a box of zero size
  // there, and keeps the emitter inside the box otherwise.
  Bounds b{p, p};
  if (auto* system = Owner().GetComponent<ParticleSystem>()) {
    // Particle positions are already in world space, because emission starts them at the object's
    // world position, so no transform is applied.
    for (const auto& particle : system->Particles()) {
      b.min = {std::min(b.min.x, particle.position.x), std::min(b.min.y, particle.position.y),
               std::min(b.min.z, particle.position.z)};
      b.max = {std::max(b.max.x, particle.position.x), std::max(b.max.y, particle.position.y),
               std::max(b.max.z, particle.position.z)};
    }
  }
  return b;
}

}  // namespace seeker
