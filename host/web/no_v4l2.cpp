// The browser has no V4L2 devices: its cameras come through the page (getUserMedia).

#include <memory>
#include <string>
#include <vector>

#include "host/camera.h"

namespace seeker {

std::unique_ptr<CaptureSource> CreateV4l2Source(std::string) { return nullptr; }

std::vector<V4l2Device> ListV4l2Devices() { return {}; }

}  // namespace seeker
