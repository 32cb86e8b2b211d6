/*
 * Pins down the conventions of the quaternion, vector and transform code with worked rotations: a
 * positive turn about up takes forward to right, and a product applies its right operand first.
 * The parameterised suites push rows of inputs through one property each, while the tree tests
 * hang a child under a scaled, turned and moved parent and compare world with local values. Vector
 * equality is itself a tolerance check, so EXPECT_EQ on computed vectors allows for rounding, and
 * that tolerance has its own test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/kernel/math.h"
#include "tests/core/recorder.h"

namespace seeker::testing {
namespace {

constexpr Vector3 kForward = Vector3::Forward();
constexpr Vector3 kUp = Vector3::Up();
constexpr Vector3 kRight = Vector3::Right();

// Compares raw components because the sign matters: (0, 0, 1, 0) and (0, 0, -1, 0) describe the
// same rotation, so only the numbers tell i * j from j * i.
void ExpectComponents(Quaternion q, float x, float y, float z, float w) {
  EXPECT_NEAR(q.x, x, 1e-6f);
  EXPECT_NEAR(q.y, y, 1e-6f);
  EXPECT_NEAR(q.z, z, 1e-6f);
  EXPECT_NEAR(q.w, w, 1e-6f);
}

TEST(Quaternion, ProductIsHamiltonsAndItsRightOperandActsFirst) {
  const Quaternion i{1, 0, 0, 0}, j{0, 1, 0, 0};
  ExpectComponents(i * j, 0, 0, 1, 0);
  ExpectComponents(j * i, 0, 0, -1, 0);

  const Quaternion yaw = Quaternion::AngleAxis(90, kUp);
  const Quaternion pitch = Quaternion::AngleAxis(90, kRight);
  EXPECT_EQ((yaw * pitch) * kForward, (Vector3{0, -1, 0})) << "pitch first: forward goes down, yaw keeps it";
  EXPECT_EQ((pitch * yaw) * kForward, (Vector3{1, 0, 0})) << "yaw first: forward goes right, pitch keeps it";
  EXPECT_EQ((yaw * pitch) * kForward, yaw * (pitch * kForward));
}

struct Turn {
  Vector3 axis;
  float degrees;
  Vector3 from, to;
};

class QuaternionRotates : public ::testing::TestWithParam<Turn> {};

TEST_P(QuaternionRotates, VectorAboutAxis) {
  const Turn& t = GetParam();
  Quaternion q = Quaternion::AngleAxis(t.degrees, t.axis);
  EXPECT_EQ(q * t.from, t.to);
  EXPECT_EQ(Quaternion::Inverse(q) * t.to, t.from);
}

// The axis {0, 5, 0} has length 5, so its row holds only if AngleAxis normalises the axis. The
// last row turns about the diagonal, where 120 degrees cycles right to up, up to forward and
// forward to right.
INSTANTIATE_TEST_SUITE_P(Turns, QuaternionRotates,
                         ::testing::Values(Turn{kUp, 90, kForward, kRight}, Turn{kUp, -90, kForward, {-1, 0, 0}},
                                           Turn{kRight, 90, kForward, {0, -1, 0}}, Turn{kRight, 90, kUp, kForward},
                                           Turn{Vector3::Forward(), 90, kRight, kUp},
                                           Turn{kRight, 180, kUp, {0, -1, 0}}, Turn{{0, 5, 0}, 180, {1, 2, 3}, {-1, 2, -3}},
                                           Turn{kUp, 0, {1, 2, 3}, {1, 2, 3}}, Turn{{1, 1, 1}, 120, kRight, kUp}));

TEST(Quaternion, InverseUndoesTheRotationEvenWhenNotUnit) {
  const Quaternion q = Quaternion::AngleAxis(37, {1, 2, -1});
  EXPECT_EQ(q * Quaternion::Inverse(q), Quaternion::Identity());
  EXPECT_EQ(Quaternion::Inverse(q) * q, Quaternion::Identity());
  // Doubling every component keeps the rotation but makes the squared length 4. Negating x, y and
  // z alone would give a product of (0, 0, 0, 4), so the inverse has to divide by the squared
  // length.
  const Quaternion twice{2 * q.x, 2 * q.y, 2 * q.z, 2 * q.w};
  EXPECT_EQ(twice * Quaternion::Inverse(twice), Quaternion::Identity());
  EXPECT_EQ(Quaternion::Inverse(q) * (q * Vector3{4, -1, 2}), (Vector3{4, -1, 2}));
}

TEST(Quaternion, SlerpHitsItsEndsAndHalvesTheAngle) {
  const Quaternion a = Quaternion::AngleAxis(20, kRight);
  // The yaw multiplies from the left, so the whole arc from a to b is a 90 degree turn about up. A
  // fraction t must then equal a yaw of 90 * t applied after a: 45 at 0.5 and 22.5 at 0.25.
  const Quaternion b = Quaternion::AngleAxis(90, kUp) * a;
  EXPECT_EQ(Quaternion::Slerp(a, b, 0), a);
  EXPECT_EQ(Quaternion::Slerp(a, b, 1), b);
  EXPECT_EQ(Quaternion::Slerp(a, b, -1), a) << "t is clamped";
  EXPECT_EQ(Quaternion::Slerp(a, b, 2), b);
  EXPECT_EQ(Quaternion::Slerp(a, b, 0.5f), Quaternion::AngleAxis(45, kUp) * a);
  EXPECT_EQ(Quaternion::Slerp(a, b, 0.25f), Quaternion::AngleAxis(22.5f, kUp) * a);

  const Quaternion flipped{-b.x, -b.y, -b.z, -b.w};  // the same rotation
  EXPECT_EQ(Quaternion::Slerp(a, flipped, 0.5f), Quaternion::AngleAxis(45, kUp) * a) << "the shorter arc";
}

struct FromTo {
  Vector3 from, to;
};

class QuaternionFromTo : public ::testing::TestWithParam<FromTo> {};

TEST_P(QuaternionFromTo, TurnsFromOntoToAlongTheShortestArc) {
  const auto& [from, to] = GetParam();
  const Quaternion q = Quaternion::FromToRotation(from, to);
  EXPECT_NEAR(Quaternion::Dot(q, q), 1, 1e-5f);
  EXPECT_EQ(q * from.Normalized(), to.Normalized());
  // Rounding can push the dot product of two unit vectors just past 1, where acos returns NaN; the
  // clamp prevents that.
  const float between = std::acos(std::clamp(Vector3::Dot(from.Normalized(), to.Normalized()), -1.0f, 1.0f));
  // Many rotations take one direction onto another, differing by a twist about the target. Only
  // the shortest has an angle equal to the one between the vectors. The tolerance is wide because
  // acos is steep near 1: a dot one float step below it already gives about 0.02 degrees.
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), q), between * kRad2Deg, 0.05f);
}

// For opposite vectors the cross product is zero and gives no axis, so any perpendicular one will
// do; the checks accept each such half turn.
INSTANTIATE_TEST_SUITE_P(Pairs, QuaternionFromTo,
                         ::testing::Values(FromTo{kForward, kRight}, FromTo{kForward, kForward},
                                           FromTo{{0, 0, 2}, {0, 3, 0}}, FromTo{{1, 2, 3}, {-2, 0.5f, 1}},
                                           FromTo{kForward, -kForward}, FromTo{kUp, -kUp}, FromTo{kRight, -kRight},
                                           FromTo{{1, 1, 0}, {-1, -1, 0}}, FromTo{{0.3f, -2, 5}, {-0.3f, 2, -5}}));

class QuaternionLooks : public ::testing::TestWithParam<Vector3> {};

TEST_P(QuaternionLooks, ForwardAlongTheDirectionWithoutRoll) {
  const Vector3 dir = GetParam();
  const Quaternion q = Quaternion::LookRotation(dir);
  EXPECT_EQ(q * kForward, dir.Normalized());
  // Looking straight up or down leaves the heading open, so kUp and {0, -4, 0} are checked for
  // their forward axis only.
  if (std::fabs(dir.Normalized().y) < 0.99f) {
    EXPECT_NEAR((q * kRight).y, 0, 1e-5f) << "the right axis stays level";
    EXPECT_GT((q * kUp).y, 0) << "up stays up";
  }
}

INSTANTIATE_TEST_SUITE_P(Directions, QuaternionLooks,
                         ::testing::Values(kForward, kRight, Vector3{-1, 0, 0}, Vector3{0, 0, -1}, Vector3{1, 1, 1},
                                           Vector3{0, -1, 3}, Vector3{-2, 0.1f, -0.1f}, kUp, Vector3{0, -4, 0}));

struct Near {
  Vector3 difference;
  bool equal;
};

TEST(Vector3, EqualWhenSquaredDifferenceIsBelowThreshold) {
  const Near rows[] = {
      {{9.8e-6f, 0, 0}, true},          // 9.6e-11
      {{0, 0, -9.8e-6f}, true},
      {{1.02e-5f, 0, 0}, false},        // 1.04e-10
      {{7.2e-6f, 0, 0}, true},          // 5.2e-11
      {{7.2e-6f, -7.2e-6f, 0}, false},  // each alone passes; together 1.04e-10
      {{5e-6f, 5e-6f, 5e-6f}, true},    // 7.5e-11
      {{0, 1e-3f, 0}, false},
  };
  // Near 0.5 floats are about 6e-8 apart, so adding a row's difference changes it far too little
  // to carry it across the threshold.
  const Vector3 base{0.5f, -0.25f, 0.125f};
  for (const Near& r : rows) {
    EXPECT_EQ(base == base + r.difference, r.equal) << ::testing::PrintToString(r.difference);
    EXPECT_EQ(base + r.difference == base, r.equal);
  }
}

class TransformTree : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    parent = &scene.CreateObject("Parent");
    child = &scene.CreateObject("Child", parent);
    Transform& p = parent->GetTransform();
    // The child's local (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and moved to (3, 2,
    // 3) in the world.
    p.SetLocalPosition({1, 2, 3});
    p.SetLocalRotation(Quaternion::AngleAxis(90, kUp));
    p.SetLocalScale({2, 2, 2});
    child->GetTransform().SetLocalPosition({0, 0, 1});
  }
  SceneObject* parent = nullptr;
  SceneObject* child = nullptr;
};

TEST_F(TransformTree, ChildWorldPlacementComesThroughItsParent) {
  Transform& c = child->GetTransform();
  EXPECT_EQ(c.Position(), (Vector3{3, 2, 3})) << "scaled, turned, then moved by the parent";
  EXPECT_EQ(c.Forward(), kRight);
  c.SetLocalScale({1, 3, 1});
  EXPECT_EQ(c.LossyScale(), (Vector3{2, 6, 2}));

  // Back through the parent: (1, 2, 5) less (1, 2, 3) is (0, 0, 2), the inverse yaw makes it (-2,
  // 0, 0), and halving gives the local (-1, 0, 0).
  c.SetPosition({1, 2, 5});
  EXPECT_EQ(c.LocalPosition(), (Vector3{-1, 0, 0}));
  EXPECT_EQ(c.Position(), (Vector3{1, 2, 5}));
  EXPECT_EQ(c.InverseTransformPoint(c.TransformPoint({0.5f, -1, 2})), (Vector3{0.5f, -1, 2}));

  parent->GetTransform().SetLocalPosition({0, 0, 0});
  EXPECT_EQ(c.Position(), (Vector3{0, 0, 2})) << "moves with its parent";
}

TEST_F(TransformTree, ReparentingKeepsWorldPlacementOnlyWhenAsked) {
  Transform& c = child->GetTransform();
  child->SetParent(nullptr, true);
  EXPECT_EQ(c.Position(), (Vector3{3, 2, 3}));
  EXPECT_EQ(c.Forward(), kRight);
  // Without keeping the world placement, the local (3, 2, 3) stays and is read in the parent's
  // space, so the child jumps.
  child->SetParent(parent, false);
  EXPECT_EQ(c.LocalPosition(), (Vector3{3, 2, 3}));
  EXPECT_EQ(c.Position(), (Vector3{1, 2, 3}) + Quaternion::AngleAxis(90, kUp) * (Vector3{6, 4, 6}));
}

TEST_F(TransformTree, LookAtTurnsForwardToTheTarget) {
  SceneObject& target = scene.CreateObject("Target");
  target.GetTransform().SetPosition({4, 5, -2});
  Transform& c = child->GetTransform();
  c.LookAt(target.GetTransform());
  // The parent is yawed by 90 degrees, so this holds only if the world rotation is converted into
  // the child's local one.
  EXPECT_EQ(c.Forward(), (Vector3{4, 5, -2} - c.Position()).Normalized());
  EXPECT_GT(c.Up().y, 0);

  c.LookAt(Vector3{3, 2, 10});  // straight along +z in world space
  EXPECT_EQ(c.Forward(), kForward);
  const Quaternion before = c.Rotation();
  c.LookAt(c.Position());  // no direction: stays as it is
  EXPECT_EQ(c.Rotation(), before);
}

}  // namespace
}  // namespace seeker::testing
