// The quaternion helpers on worked values: rotations about X and Z, the mirrored
// gyroscope frame, the shortest arc, easing by a tenth, and the text forms.

#include <gtest/gtest.h>

#include <cmath>

#include "core/kernel/math.h"
#include "tests/core/recorder.h"

namespace seeker::testing {
namespace {

constexpr float kS45 = 0.70710678f;

TEST(QuaternionWorked, AboutXAndZAreHalfAngleSinesAndCosines) {
  const Quaternion x90 = Quaternion::AboutX(90);
  EXPECT_NEAR(x90.x, kS45, 1e-6f);
  EXPECT_NEAR(x90.w, kS45, 1e-6f);
  EXPECT_EQ(x90.y, 0);
  EXPECT_EQ(x90.z, 0);
  EXPECT_EQ(Quaternion::AboutZ(180) * Vector3::Right(), (Vector3{-1, 0, 0}));
  EXPECT_EQ(Quaternion::AboutZ(-90) * Vector3::Right(), (Vector3{0, -1, 0}));
  // About X by 90: up turns onto forward, forward onto down.
  EXPECT_EQ(x90 * Vector3::Up(), (Vector3{0, 0, 1}));
  EXPECT_EQ(x90 * Vector3::Forward(), (Vector3{0, -1, 0}));
}

TEST(QuaternionWorked, InverseOfTheBaseTimesIdentityIsMinusNinetyAboutX) {
  const Quaternion reference = Quaternion::Inverse(Quaternion::AboutX(90)) * Quaternion::Inverse(Quaternion::Identity());
  EXPECT_NEAR(reference.x, -kS45, 1e-6f);
  EXPECT_NEAR(reference.w, kS45, 1e-6f);
  EXPECT_EQ(reference, Quaternion::AboutX(-90));
}

TEST(QuaternionWorked, ShortestArcOntoAHorizontalDirectionTurnsAboutTheThirdAxisOnly) {
  // From up (0, 1, 0) to (1, 0, 0): a turn of -90 degrees about Z.
  const Quaternion q = Quaternion::FromToRotation(Vector3::Up(), Vector3{1, 0, 0});
  EXPECT_EQ(q, Quaternion::AboutZ(-90));
  EXPECT_NEAR(q.x, 0, 1e-6f);
  EXPECT_NEAR(q.y, 0, 1e-6f);
  // From forward onto a heading in the ground plane: a pure turn about the vertical.
  const Quaternion yaw = Quaternion::FromToRotation(Vector3::Forward(), Vector3{1, 0, 1});
  EXPECT_NEAR(yaw.x, 0, 1e-6f);
  EXPECT_NEAR(yaw.z, 0, 1e-6f);
  EXPECT_NEAR(Quaternion::Angle(yaw, Quaternion::Identity()), 45, 1e-3f);
  // Not normalised input gives the same rotation.
  EXPECT_EQ(Quaternion::FromToRotation(Vector3{0, 3, 0}, Vector3{0, 0, 7}), Quaternion::AboutX(90));
}

TEST(QuaternionWorked, SlerpByATenthLeavesNinetyTenthsOfTheAngle) {
  const Quaternion target = Quaternion::AboutX(90);
  Quaternion q = Quaternion::Identity();
  q = Quaternion::Slerp(q, target, 0.1f);
  EXPECT_NEAR(Quaternion::Angle(q, target), 81.0f, 1e-3f);
  q = Quaternion::Slerp(q, target, 0.1f);
  EXPECT_NEAR(Quaternion::Angle(q, target), 72.9f, 1e-3f);
}

TEST(QuaternionWorked, MirroringZIsTheSameRotationAsNegatingXAndY) {
  const Quaternion q = Quaternion::AngleAxis(37, Vector3{1, 2, 3});
  const Quaternion mirrored{q.x, q.y, -q.z, -q.w};
  const Quaternion other{-q.x, -q.y, q.z, q.w};
  EXPECT_EQ(mirrored, other);
  const Vector3 v{0.3f, -1, 2};
  EXPECT_EQ(mirrored * v, other * v);
}

TEST(QuaternionWorked, TextFormsHaveFiveDecimalsAndFitTheBuffer) {
  EXPECT_EQ(ToString(Quaternion::Identity()), "(0.00000, 0.00000, 0.00000, 1.00000)");
  EXPECT_EQ(ToString(Quaternion::AboutX(90)), "(0.70711, 0.00000, 0.00000, 0.70711)");
  EXPECT_EQ(ToString(Vector3{0, -1.5f, 2}), "(0.00000, -1.50000, 2.00000)");
  char small[8];
  EXPECT_EQ(FormatQuaternion(small, sizeof small, Quaternion::Identity()), 7u);
  EXPECT_STREQ(small, "(0.0000");
  EXPECT_STREQ(BoolText(true), "True");
  EXPECT_STREQ(BoolText(false), "False");
}

}  // namespace
}  // namespace seeker::testing
