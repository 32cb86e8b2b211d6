#pragma once
// Every component type of the game and of the host, for the level loader.

#include "core/kernel/reflect.h"

namespace seeker {

const ComponentRegistry& GameRegistry();

}  // namespace seeker
