#pragma once
// Parsed JSON as a written value (host-internal: only host/ sees the JSON library).

#include <nlohmann/json.hpp>

#include "core/kernel/reflect.h"

namespace seeker {

/// Null, booleans, numbers (an integer beyond 64 bits reads as a float), strings and
/// arrays of them. A JSON object is no written value: it throws std::invalid_argument.
Value WrittenFromJson(const nlohmann::ordered_json& j);
/// True when `j` holds a JSON object anywhere.
bool HoldsJsonObject(const nlohmann::ordered_json& j);

}  // namespace seeker
