#pragma once
// The demo's scanner round and its search game steered by the gyroscope.

#include <ostream>

#include "host/world.h"

namespace seeker {

/// From the selection screen: opens the scanner of the shown level, fires its
/// three effects, and returns to the selection screen.
void DemoScannerRound(World& world, std::ostream& out);
/// From the selection screen: chooses the gyroscope, plays a search game while
/// the phone turns, and ends on the game-over screen.
void DemoGyroSearchGame(World& world, std::ostream& out);

}  // namespace seeker
