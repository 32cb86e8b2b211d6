#pragma once
// The cameras enabled on active objects, a host service.

#include <vector>

namespace seeker {

class Camera;

/// The cameras enabled on active objects, a host service (the host keeps it; cameras add themselves).
struct CameraSet {
  std::vector<Camera*> cameras;
};

}  // namespace seeker
