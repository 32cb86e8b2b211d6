#pragma once
// The wall clock in a browser: now from Date, the zone's offset from the browser's own
// zone rules (the zone Intl reports), so that a phone's local time is the game's.

#include <string>

#include "core/services/wall_clock.h"

namespace seeker::web {

class BrowserWallClock : public IWallClock {
 public:
  std::int64_t UtcNowTicks() override;
  std::int64_t UtcOffsetSeconds(std::int64_t utcTicks) override;
};

/// The browser's zone name ("Europe/Berlin"), as Intl reports it; "" when it does not say.
std::string BrowserZoneName();

}  // namespace seeker::web
