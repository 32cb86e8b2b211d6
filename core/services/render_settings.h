#pragma once
// The scene's fog and light, a host service.

#include "core/kernel/assets.h"

namespace seeker {

/// The scene's fog (exponential squared, as phones draw it) and its light: a sun (a
/// directional light that casts shadows), ambient light from the sky above and the
/// ground below, and the sky's colour overhead (toward the horizon it turns into the
/// fog's). One per scene, a host service.
struct RenderSettings {
  bool fog = false;
  Color fogColor{0.5f, 0.5f, 0.5f, 1};
  float fogDensity = 0.01f;
  /// Toward the sun (need not be of length 1).
  Vector3 sunDirection{0.35f, 0.85f, -0.4f};
  Color sunColor{0.85f, 0.8f, 0.7f, 1};
  Color skyAmbient{0.5f, 0.55f, 0.65f, 1};
  Color groundAmbient{0.3f, 0.28f, 0.25f, 1};
  Color skyColor{0.35f, 0.55f, 0.85f, 1};
};

}  // namespace seeker
