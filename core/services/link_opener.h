#pragma once
// Opening a link with the device's link handler, a host service.

#include <string_view>

namespace seeker {

class ILinkOpener {
 public:
  virtual ~ILinkOpener() = default;
  /// Opens an http or https link; anything else is refused with a log line.
  virtual void OpenURL(std::string_view url) = 0;
};

}  // namespace seeker
