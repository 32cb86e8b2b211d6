#pragma once
// `seeker types [TYPE]`: every registered component type with its fields, the
// fields a level must set, and its operations, read from the field tables, so
// that the level manual never lags the code.

#include <ostream>
#include <string_view>

#include "core/kernel/reflect.h"

namespace seeker {

/// Lists every type of `registry` (or only the one named `only`, when not empty), by name.
/// False, listing nothing, when no type is named `only`.
bool PrintComponentTypes(const ComponentRegistry& registry, std::string_view only, std::ostream& out);

}  // namespace seeker
