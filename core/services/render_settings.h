#pragma once
// The scene's fog, a host service.

#include "core/kernel/assets.h"

namespace seeker {

/// The scene's fog (exponential squared, as phones draw it). One per scene, a host service.
struct RenderSettings {
  bool fog = false;
  Color fogColor{0.5f, 0.5f, 0.5f, 1};
  float fogDensity = 0.01f;
};

}  // namespace seeker
