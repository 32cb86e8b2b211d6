/*
 * Describes a Color as a four-number Quaternion value and reads it back, leaving `out` untouched
 * for other kinds.
 */
#include "core/kernel/assets.h"

namespace seeker {

const FieldType& Reflect<Color>::Type() {
  static const FieldType type{.kind = ValueKind::Quaternion, .typeName = "Color"};
  return type;
}

bool Reflect<Color>::FromValue(const Value& v, Color& out) {
  if (auto* q = v.As<Quaternion>()) return out = Color{q->x, q->y, q->z, q->w}, true;
  return false;
}

}  // namespace seeker
