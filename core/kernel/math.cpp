/*
 * Builds, blends and takes apart rotations held as quaternions, and prints them and vectors as
 * text. Angles come in and go out in degrees and are halved in radians inside, since a quaternion
 * stores the sine and cosine of half its angle. Results that can drift from unit length pass
 * through Normalized, and near-zero lengths and parallel directions are handled before a division
 * by them.
 */
#include "core/kernel/math.h"

#include <algorithm>
#include <cstdio>

namespace seeker {

Quaternion Quaternion::Normalized() const {
  float n = std::sqrt(Dot(*this, *this));
  // Too short to hold a direction: dividing would blow up rounding noise or give NaN.
  if (n < 1e-12f) return Identity();
  return {x / n, y / n, z / n, w / n};
}

Quaternion Quaternion::Inverse(Quaternion q) {
  float n = Dot(q, q);
  if (n < 1e-12f) return Identity();
  return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  Vector3 a = axis.Normalized();
  float half = degrees * kDeg2Rad * 0.5f;
  float s = std::sin(half);
  return {a.x * s, a.y * s, a.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  Quaternion qx = AngleAxis(xDeg, Vector3::Right());
  Quaternion qy = AngleAxis(yDeg, Vector3::Up());
  Quaternion qz = AngleAxis(zDeg, Vector3::Forward());
  return qy * qx * qz;
}

Vector3 Quaternion::EulerAngles() const {
  // Inverse of Euler(): R = Ry * Rx * Rz.
  float sx = 2.0f * (w * x - y * z);
  // Rounding can push the sine just past 1, where asin returns NaN.
  sx = std::clamp(sx, -1.0f, 1.0f);
  float ax, ay, az;
  // With x at 90 or -90 degrees, y and z turn about the same line and can't be told apart, so z is
  // set to 0 and y carries the whole turn.
  if (std::fabs(sx) > 0.99999f) {
    ax = std::copysign(kPi / 2, sx);
    ay = std::atan2(2.0f * (w * y - x * z), 1.0f - 2.0f * (y * y + z * z));
    az = 0;
  } else {
    ax = std::asin(sx);
    ay = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
    az = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
  }
  auto wrap = [](float rad) {
    float d = std::fmod(rad * kRad2Deg, 360.0f);
    // fmod keeps the sign, so -90 comes out as 270.
    return d < 0 ? d + 360.0f : d;
  };
  return {wrap(ax), wrap(ay), wrap(az)};
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  float cosom = Dot(a, b);
  // b and -b are the same rotation; flipping the sign picks the one on a's side, which gives the
  // shorter arc.
  if (cosom < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    cosom = -cosom;
  }
  float k0, k1;
  // The sine of a tiny angle would be a divisor near zero, so close rotations blend linearly and
  // the final Normalized restores the length.
  if (cosom > 0.9995f) {
    k0 = 1 - t;
    k1 = t;
  } else {
    float omega = std::acos(cosom);
    float sinom = std::sin(omega);
    k0 = std::sin((1 - t) * omega) / sinom;
    k1 = std::sin(t * omega) / sinom;
  }
  return Quaternion{a.x * k0 + b.x * k1, a.y * k0 + b.y * k1, a.z * k0 + b.z * k1, a.w * k0 + b.w * k1}
      .Normalized();
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  Vector3 f = from.Normalized(), t = to.Normalized();
  float d = Vector3::Dot(f, t);
  if (d >= 1.0f - 1e-6f) return Identity();
  if (d <= -1.0f + 1e-6f) {
    // Opposite directions: turn half a circle about any axis perpendicular to `from`.
    Vector3 axis = Vector3::Cross(Vector3::Right(), f);
    // `from` lies along x, so its cross product with x vanishes; y is then perpendicular enough to
    // serve.
    if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::Up(), f);
    return AngleAxis(180.0f, axis);
  }
  Vector3 c = Vector3::Cross(f, t);
  // Normalizing (cross, 1 + dot) halves the angle without trigonometry: at 90 degrees the cross
  // product has length 1 and w is 1, giving 0.70711 each.
  return Quaternion{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.Normalized();
  if (f.SqrMagnitude() < 1e-10f) return Identity();
  Vector3 r = Vector3::Cross(up, f);
  if (r.SqrMagnitude() < 1e-10f) {
    // Looking straight along `up`: any right axis will do.
    return FromToRotation(Vector3::Forward(), f);
  }
  r = r.Normalized();
  Vector3 u = Vector3::Cross(f, r);
  // Rotation matrix with columns r, u, f to quaternion.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  // s is four times the component taken from the diagonal. Each branch picks one that is well away
  // from zero, as the others are divided by s; for the identity the trace is 3, s is 4 and w is 1.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

Quaternion Quaternion::AboutX(float degrees) {
  float half = degrees * kDeg2Rad * 0.5f;
  return {std::sin(half), 0, 0, std::cos(half)};
}

Quaternion Quaternion::AboutZ(float degrees) {
  float half = degrees * kDeg2Rad * 0.5f;
  return {0, 0, std::sin(half), std::cos(half)};
}

std::size_t FormatQuaternion(char* buffer, std::size_t size, Quaternion q) {
  // Without room for the terminator, size - 1 below would wrap around.
  if (size == 0) return 0;
  int n = std::snprintf(buffer, size, "(%.5f, %.5f, %.5f, %.5f)", q.x, q.y, q.z, q.w);
  if (n < 0) return 0;
  // snprintf returns the length the full text needs, which can exceed what fitted.
  return std::min(static_cast<std::size_t>(n), size - 1);
}

std::string ToString(Quaternion q) {
  char buf[96];
  return std::string(buf, FormatQuaternion(buf, sizeof buf, q));
}

std::string ToString(Vector3 v) {
  char buf[80];
  int n = std::snprintf(buf, sizeof buf, "(%.5f, %.5f, %.5f)", v.x, v.y, v.z);
  return std::string(buf, n > 0 ? std::min<std::size_t>(n, sizeof buf - 1) : 0);
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  // The absolute value treats q and -q as one rotation, and the cap keeps acos in its domain. A
  // dot product of 0.70711 gives 45 degrees, doubled to 90.
  float d = std::min(std::fabs(Dot(a, b)), 1.0f);
  return 2.0f * std::acos(d) * kRad2Deg;
}

}  // namespace seeker
