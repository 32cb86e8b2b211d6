#pragma once
// Single-precision vectors and quaternions.

#include <cmath>
#include <cstddef>
#include <string>

namespace seeker {

struct Vector2 {
  float x = 0, y = 0;

  friend Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
  Vector2& operator+=(Vector2 b) { x += b.x; y += b.y; return *this; }
  float SqrMagnitude() const { return x * x + y * y; }
  /// Equal when the squared length of the difference is below 9.99999944e-11.
  friend bool operator==(Vector2 a, Vector2 b) { return (a - b).SqrMagnitude() < 9.99999944e-11f; }
};

struct Vector3 {
  float x = 0, y = 0, z = 0;

  static constexpr Vector3 Zero() { return {0, 0, 0}; }
  static constexpr Vector3 One() { return {1, 1, 1}; }
  static constexpr Vector3 Up() { return {0, 1, 0}; }
  static constexpr Vector3 Forward() { return {0, 0, 1}; }
  static constexpr Vector3 Right() { return {1, 0, 0}; }

  friend Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
  friend Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend Vector3 operator*(float s, Vector3 a) { return a * s; }
  friend Vector3 operator/(Vector3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
  Vector3& operator+=(Vector3 b) { x += b.x; y += b.y; z += b.z; return *this; }
  Vector3& operator-=(Vector3 b) { x -= b.x; y -= b.y; z -= b.z; return *this; }

  /// Component-wise product.
  static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  float SqrMagnitude() const { return x * x + y * y + z * z; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  Vector3 Normalized() const {
    float m = Magnitude();
    return m > 1e-5f ? *this / m : Zero();
  }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
  static float SqrDistance(Vector3 a, Vector3 b) { return (a - b).SqrMagnitude(); }

  /// Equal when the squared length of the difference is below 9.99999944e-11.
  friend bool operator==(Vector3 a, Vector3 b) { return (a - b).SqrMagnitude() < 9.99999944e-11f; }
};

/// (x, y, z, w); a * b is the Hamilton product, so applied to a vector b acts first.
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;

  static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }

  friend Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  /// Rotates v by this (unit) quaternion.
  friend Vector3 operator*(Quaternion q, Vector3 v) {
    Vector3 u{q.x, q.y, q.z};
    Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * q.w + Vector3::Cross(u, t);
  }

  static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  Quaternion Normalized() const;
  /// The inverse rotation (the conjugate divided by the squared norm).
  static Quaternion Inverse(Quaternion q);
  static Quaternion AngleAxis(float degrees, Vector3 axis);
  /// Rotation by Euler angles in degrees: about z, then x, then y.
  static Quaternion Euler(float xDeg, float yDeg, float zDeg);
  /// Euler angles in degrees, each in [0, 360).
  Vector3 EulerAngles() const;
  /// Spherical interpolation along the shorter arc; t is clamped to [0, 1].
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  /// The shortest-arc rotation that turns direction `from` onto direction `to`.
  static Quaternion FromToRotation(Vector3 from, Vector3 to);
  /// A rotation whose forward (+z) axis points along `forward`, with `up` as close to +y as it can be.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());
  /// Angle between two rotations, in degrees.
  static float Angle(Quaternion a, Quaternion b);

  /// The rotation of `degrees` about X, as (sin(θ/2), 0, 0, cos(θ/2)); likewise for Z.
  static Quaternion AboutX(float degrees);
  static Quaternion AboutZ(float degrees);

  /// The same rotation: q and -q are equal.
  friend bool operator==(Quaternion a, Quaternion b) { return std::fabs(Dot(a, b)) > 1.0f - 1e-6f; }
};

/// Text form of a quaternion, "(0.70711, 0.00000, 0.00000, 0.70711)": written into `buffer`
/// without allocating; returns the number of characters written (truncated to fit).
std::size_t FormatQuaternion(char* buffer, std::size_t size, Quaternion q);
std::string ToString(Quaternion q);
/// Text form of a vector, "(0.00000, 1.00000, 0.00000)".
std::string ToString(Vector3 v);
/// "True" or "False", as flags read on the overlay.
constexpr const char* BoolText(bool b) { return b ? "True" : "False"; }

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

}  // namespace seeker
