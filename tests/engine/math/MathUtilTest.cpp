// Math helpers: handedness of rotations, degenerate inputs, rounding and smoothing behaviour.
#include "engine/math/MathUtil.h"

#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace engine::math {
namespace {

// With +x right, +y up and +z forward the frame is left-handed, so right is cross(up, forward).
const glm::vec3 kRight(1, 0, 0);
const glm::vec3 kUp(0, 1, 0);
const glm::vec3 kForward(0, 0, 1);
constexpr float kInf = std::numeric_limits<float>::infinity();

void ExpectVecNear(const glm::vec3& actual, const glm::vec3& expected, float tol = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

// Euler angles compared modulo 360 (359.99997 and 0 are the same angle).
void ExpectAnglesNear(const glm::vec3& actual, const glm::vec3& expected, float tol = 2e-3f) {
  EXPECT_NEAR(DeltaAngle(actual.x, expected.x), 0.0f, tol) << actual.x << " vs " << expected.x;
  EXPECT_NEAR(DeltaAngle(actual.y, expected.y), 0.0f, tol) << actual.y << " vs " << expected.y;
  EXPECT_NEAR(DeltaAngle(actual.z, expected.z), 0.0f, tol) << actual.z << " vs " << expected.z;
}

bool IsFinite(const glm::quat& q) {
  return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

// Exact halves go to the even neighbour. The floats just below and above 2.5 go to 2 and 3, so the
// even rule must not reach past a true half. 3e9 lies beyond the int range and saturates, where a
// plain cast would be undefined; NaN gives 0.
TEST(MathUtilTest, RoundToIntHalvesToEven) {
  const struct {
    float in;
    int out;
  } cases[] = {{2.5f, 2},   {3.5f, 4},  {-2.5f, -2}, {-3.5f, -4}, {0.5f, 0},   {-0.5f, 0},
               {1.5f, 2},   {2.4999998f, 2}, {2.5000002f, 3}, {-1.2f, -1}, {7.0f, 7},
               {16777216.0f, 16777216}, {3e9f, std::numeric_limits<int>::max()},
               {-3e9f, std::numeric_limits<int>::min()}};
  for (const auto& c : cases) EXPECT_EQ(RoundToInt(c.in), c.out) << c.in;
  EXPECT_EQ(RoundToInt(std::nanf("")), 0);
}

TEST(MathUtilTest, ScalarHelpers) {
  // Repeat adds or removes whole lengths: -1 + 360 = 359 and 725 - 2 * 360 = 5.
  EXPECT_FLOAT_EQ(Repeat(-1.0f, 360.0f), 359.0f);
  EXPECT_FLOAT_EQ(Repeat(725.0f, 360.0f), 5.0f);
  // PingPong climbs to the length and comes back, a period of 4 here: 3 is one past the top, so 2
  // - 1 = 1, while 5 is 1 into the next climb.
  EXPECT_FLOAT_EQ(PingPong(3.0f, 2.0f), 1.0f);
  EXPECT_FLOAT_EQ(PingPong(5.0f, 2.0f), 1.0f);
  EXPECT_FLOAT_EQ(InverseLerp(2.0f, 4.0f, 3.0f), 0.5f);
  // (9 - 2) / (4 - 2) = 3.5 is clamped to 1. Equal bounds below would divide by zero and give 0
  // instead.
  EXPECT_FLOAT_EQ(InverseLerp(2.0f, 4.0f, 9.0f), 1.0f);
  EXPECT_FLOAT_EQ(InverseLerp(2.0f, 2.0f, 2.0f), 0.0f);
  EXPECT_FLOAT_EQ(Lerp(0.0f, 10.0f, 1.5f), 10.0f);
  EXPECT_FLOAT_EQ(LerpUnclamped(0.0f, 10.0f, 1.5f), 15.0f);
  EXPECT_FLOAT_EQ(MoveTowards(0.0f, 1.0f, 0.3f), 0.3f);
  // The target is only 0.2 away, less than the step of 0.3, so the value lands on it exactly.
  EXPECT_FLOAT_EQ(MoveTowards(0.0f, -0.2f, 0.3f), -0.2f);
  EXPECT_TRUE(ApproximatelyEqual(1.0f, 1.0f + 1e-7f));
  EXPECT_TRUE(ApproximatelyEqual(0.0f, 0.0f));
  EXPECT_FALSE(ApproximatelyEqual(1.0f, 1.001f));
  EXPECT_FALSE(ApproximatelyEqual(0.0f, 1e-6f));
}

TEST(MathUtilTest, AngleHelpersTakeTheShortTurn) {
  EXPECT_FLOAT_EQ(DeltaAngle(350.0f, 10.0f), 20.0f);
  EXPECT_FLOAT_EQ(DeltaAngle(10.0f, 350.0f), -20.0f);
  // An exact half turn could go either way; it comes back as +180.
  EXPECT_FLOAT_EQ(DeltaAngle(0.0f, 180.0f), 180.0f);
  // The result is not wrapped: 350 plus half of the 20 degree turn is 360, not 0.
  // MoveTowardsAngle, once the step covers the remaining turn, returns the target as given, so 10
  // and not 370.
  EXPECT_FLOAT_EQ(LerpAngle(350.0f, 10.0f, 0.5f), 360.0f);
  EXPECT_FLOAT_EQ(MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f);
  EXPECT_FLOAT_EQ(MoveTowardsAngle(350.0f, 10.0f, 90.0f), 10.0f);
}

TEST(MathUtilTest, LookRotationAxes) {
  const struct {
    glm::vec3 forward;
    glm::vec3 up;
    glm::vec3 right;   // expected right axis
    glm::vec3 realUp;  // expected up axis
  } cases[] = {
      {kForward, kUp, kRight, kUp},
      {kRight, kUp, -kForward, kUp},         // facing +x, right is -z in a left-handed frame
      {-kForward, kUp, -kRight, kUp},
      {glm::vec3(0, 0, 5), glm::vec3(0, 1, 1), kRight, kUp},  // up is only a hint
      {kForward, kRight, -kUp, kRight},
  };
  // Rotating the three base axes by q reads back its whole frame, so a wrong roll shows up as well
  // as a wrong direction.
  for (const auto& c : cases) {
    glm::quat q = LookRotation(c.forward, c.up);
    ExpectVecNear(q * kForward, glm::normalize(c.forward));
    ExpectVecNear(q * kRight, c.right);
    ExpectVecNear(q * kUp, c.realUp);
  }
  glm::quat identity = LookRotation(glm::vec3(0.0f));
  // SameRotation is used instead of comparing components because q and -q are the same rotation. A
  // zero forward has no direction and yields identity.
  EXPECT_TRUE(SameRotation(identity, glm::quat(1, 0, 0, 0)));
  for (glm::vec3 f : {kUp, -kUp, glm::vec3(0, 3, 0)}) {
    // With forward parallel to up their cross product is zero and gives no right axis. The roll is
    // then a free choice, so only finiteness and the forward axis are checked.
    glm::quat q = LookRotation(f, kUp);  // parallel to up: still a valid rotation onto forward
    ASSERT_TRUE(IsFinite(q));
    ExpectVecNear(q * kForward, glm::normalize(f));
  }
}

TEST(MathUtilTest, FromToRotationTurnsOntoTarget) {
  const glm::vec3 pairs[][2] = {
      {kUp, kForward},      {kUp, glm::vec3(1, 1, 0)}, {kUp, -kUp},
      {kRight, -kRight},    {kForward, -kForward},     {glm::vec3(1, 2, 3), glm::vec3(-1, -2, -3)},
      {kUp, kUp}};
  for (const auto& p : pairs) {
    // For opposite vectors the cross product gives no axis, and every perpendicular axis is
    // equally right. The checks therefore ask only where the vector lands and how far it turned.
    glm::quat q = FromToRotation(p[0], p[1]);
    ASSERT_TRUE(IsFinite(q));
    ExpectVecNear(q * glm::normalize(p[0]), glm::normalize(p[1]));
    // Landing on the target would still allow an extra twist about it. Requiring the rotation's
    // angle to equal the angle between the vectors rules that out.
    EXPECT_NEAR(Angle(glm::quat(1, 0, 0, 0), q), Angle(p[0], p[1]), 1e-2f);  // shortest arc
  }
  EXPECT_TRUE(SameRotation(FromToRotation(glm::vec3(0.0f), kUp), glm::quat(1, 0, 0, 0)));
}

TEST(MathUtilTest, EulerComposesZThenXThenY) {
  glm::vec3 e(30.0f, 45.0f, 60.0f);
  // Quaternion products apply from right to left, so the z turn on the right acts first and the y
  // turn last.
  glm::quat expected = AngleAxis(e.y, kUp) * AngleAxis(e.x, kRight) * AngleAxis(e.z, kForward);
  EXPECT_TRUE(SameRotation(Euler(e), expected));
  // Positive yaw turns forward towards +x; positive pitch turns it downwards.
  ExpectVecNear(Euler(glm::vec3(0, 90, 0)) * kForward, kRight);
  ExpectVecNear(Euler(glm::vec3(90, 0, 0)) * kForward, -kUp);
}

TEST(MathUtilTest, EulerRoundTrips) {
  // The last two entries sit at gimbal lock, where yaw and roll turn about the same line. They
  // match angle by angle because their roll is 0, so ToEuler has to put the whole turn into yaw;
  // the locked case with roll 20 below can only be compared as a rotation.
  const glm::vec3 angles[] = {{0, 0, 0},     {10, 20, 30},    {350, 200, 100}, {80, 359, 1},
                              {300, 90, 45}, {45, 180, 270},  {90, 30, 0},     {270, 45, 0}};
  for (const glm::vec3& e : angles) {
    glm::vec3 back = ToEuler(Euler(e));
    ExpectAnglesNear(back, e);
    EXPECT_TRUE(SameRotation(Euler(back), Euler(e)));
  }
  // Out-of-range and negative inputs come back as the same rotation with angles in [0, 360).
  glm::vec3 back = ToEuler(Euler(glm::vec3(-30, 400, -720)));
  // -30 + 360 = 330, 400 - 360 = 40 and -720 + 2 * 360 = 0.
  ExpectAnglesNear(back, glm::vec3(330, 40, 0));
  // Gimbal lock keeps the rotation even though the angles are not unique.
  glm::quat locked = Euler(glm::vec3(90, 30, 20));
  EXPECT_TRUE(SameRotation(Euler(ToEuler(locked)), locked));
  // ExpectAnglesNear takes 0 and 360 as equal, so the range of the returned angles needs its own
  // check.
  for (float v : {back.x, back.y, back.z}) {
    EXPECT_GE(v, 0.0f);
    EXPECT_LT(v, 360.0f);
  }
}

TEST(MathUtilTest, QuaternionRotateTowardsStopsOnTarget) {
  glm::quat from(1, 0, 0, 0);
  glm::quat to = AngleAxis(90.0f, kUp);
  glm::quat step = RotateTowards(from, to, 30.0f);
  EXPECT_NEAR(Angle(from, step), 30.0f, 1e-3f);
  EXPECT_NEAR(Angle(step, to), 60.0f, 1e-3f);
  EXPECT_TRUE(SameRotation(RotateTowards(from, to, 120.0f), to));  // no overshoot
  // Takes the short way even when the target is given as the negated quaternion.
  glm::quat negTo(-to.w, -to.x, -to.y, -to.z);
  EXPECT_NEAR(Angle(from, RotateTowards(from, negTo, 30.0f)), 30.0f, 1e-3f);
  // 270 degrees one way is 90 the other; Angle reports the shorter.
  EXPECT_NEAR(Angle(from, AngleAxis(270.0f, kUp)), 90.0f, 1e-3f);
}

TEST(MathUtilTest, QuaternionSlerp) {
  glm::quat a(1, 0, 0, 0);
  glm::quat b = AngleAxis(100.0f, kRight);
  EXPECT_NEAR(Angle(a, Slerp(a, b, 0.25f)), 25.0f, 1e-3f);
  // The factor is clamped to 0..1, so 2 gives b and -1 gives a. Equal inputs have no angle between
  // them, where the usual division by its sine would break down.
  EXPECT_TRUE(SameRotation(Slerp(a, b, 2.0f), b));
  EXPECT_TRUE(SameRotation(Slerp(a, b, -1.0f), a));
  EXPECT_TRUE(SameRotation(Slerp(a, a, 0.5f), a));
}

TEST(MathUtilTest, VectorRotateTowardsAndSlerp) {
  // The third argument limits the turn in radians, the fourth the change of length. With 0 for the
  // latter the length stays 2 although the target's is 4. Angle returns degrees, hence the factor
  // 57.29578.
  glm::vec3 turned = RotateTowards(glm::vec3(0, 0, 2), glm::vec3(4, 0, 0), 0.5f, 0.0f);
  EXPECT_NEAR(glm::length(turned), 2.0f, 1e-5f);
  EXPECT_NEAR(Angle(turned, kForward), 0.5f * 57.29578f, 1e-3f);
  // The quarter turn is about 1.57 radians and the lengths differ by 2; both limits exceed that,
  // so the target is reached exactly.
  ExpectVecNear(RotateTowards(glm::vec3(0, 0, 2), glm::vec3(4, 0, 0), 3.0f, 10.0f),
                glm::vec3(4, 0, 0));
  // Opposite vectors leave the plane of the turn open, so only finiteness is asked. A zero vector
  // has no direction to turn: it takes the target's and grows by the length limit, 0.25.
  ASSERT_TRUE(std::isfinite(RotateTowards(kForward, -kForward, 0.1f, 0.0f).x));
  ExpectVecNear(RotateTowards(glm::vec3(0.0f), kUp, 0.1f, 0.25f), glm::vec3(0, 0.25f, 0));

  // Direction and length are blended separately: halfway is 45 degrees at length (1 + 2) / 2 =
  // 1.5.
  ExpectVecNear(Slerp(glm::vec3(0, 0, 1), glm::vec3(2, 0, 0), 0.5f),
                glm::vec3(std::sqrt(0.5f), 0, std::sqrt(0.5f)) * 1.5f);
  ExpectVecNear(Slerp(kUp, -kUp, 1.0f), -kUp);
  ExpectVecNear(Slerp(kUp, kRight, 3.0f), kRight);
}

TEST(MathUtilTest, VectorAnglesAndProjections) {
  EXPECT_NEAR(Angle(kForward, kRight), 90.0f, 1e-4f);
  EXPECT_NEAR(Angle(kForward, -kForward), 180.0f, 1e-4f);
  EXPECT_EQ(Angle(glm::vec3(0.0f), kRight), 0.0f);
  EXPECT_NEAR(SignedAngle(kForward, kRight, kUp), 90.0f, 1e-4f);
  EXPECT_NEAR(SignedAngle(kRight, kForward, kUp), -90.0f, 1e-4f);
  // A positive angle about an axis turns the same way as AngleAxis with that angle.
  EXPECT_NEAR(SignedAngle(kForward, AngleAxis(40.0f, kUp) * kForward, kUp), 40.0f, 1e-3f);

  // The normal has length 5 to show that it need not be a unit vector. ProjectOnPlane and Project
  // split a vector into two parts that add up to it: (1, 0, 3) + (0, 2, 0). That holds for a zero
  // normal too, where the plane part keeps everything.
  ExpectVecNear(ProjectOnPlane(glm::vec3(1, 2, 3), glm::vec3(0, 5, 0)), glm::vec3(1, 0, 3));
  ExpectVecNear(ProjectOnPlane(glm::vec3(1, 2, 3), glm::vec3(0.0f)), glm::vec3(1, 2, 3));
  ExpectVecNear(Project(glm::vec3(1, 2, 3), glm::vec3(0, 5, 0)), glm::vec3(0, 2, 0));
  ExpectVecNear(Project(glm::vec3(1, 2, 3), glm::vec3(0.0f)), glm::vec3(0.0f));
  ExpectVecNear(Reflect(glm::vec3(1, -1, 0), kUp), glm::vec3(1, 1, 0));
  // The distance is 5, so a step of 1 covers a fifth of (3, 4, 0); a step of 9 would pass the
  // target and stops on it.
  ExpectVecNear(MoveTowards(glm::vec3(0.0f), glm::vec3(3, 4, 0), 1.0f), glm::vec3(0.6f, 0.8f, 0));
  ExpectVecNear(MoveTowards(glm::vec3(0.0f), glm::vec3(3, 4, 0), 9.0f), glm::vec3(3, 4, 0));
  EXPECT_TRUE(SamePoint(glm::vec3(1, 1, 1), glm::vec3(1, 1, 1.000001f)));
  EXPECT_FALSE(SamePoint(glm::vec3(1, 1, 1), glm::vec3(1, 1, 1.0001f)));
}

TEST(MathUtilTest, SmoothDampConvergesWithoutOvershoot) {
  for (float smoothTime : {0.0f, 0.05f, 0.3f, 1.0f}) {
    float value = 0.0f;
    float velocity = 0.0f;
    glm::vec3 vec(0.0f);
    glm::vec3 vecVelocity(0.0f);
    const glm::vec3 target(10, -5, 2);
    for (int frame = 0; frame < 600; ++frame) {
      // The velocity is carried from frame to frame by reference, so each smoothed value needs its
      // own. An infinite maximum speed means no cap.
      value = SmoothDamp(value, 10.0f, velocity, smoothTime, kInf, 1.0f / 60.0f);
      ASSERT_LE(value, 10.0f) << smoothTime;
      vec = SmoothDamp(vec, target, vecVelocity, smoothTime, kInf, 1.0f / 60.0f);
      // The motion starts at the origin, so a positive dot product would mean the vector has gone
      // past the target along its path.
      ASSERT_LE(glm::dot(vec - target, target), 1e-4f) << smoothTime;
    }
    EXPECT_NEAR(value, 10.0f, 1e-3f) << smoothTime;
    ExpectVecNear(vec, target, 1e-3f);
  }
  // Zero smoothing time lands (practically) within the frame, as the character's movement needs.
  glm::vec3 velocity(0.0f);
  ExpectVecNear(SmoothDamp(glm::vec3(0.0f), glm::vec3(3, 0, 0), velocity, 0.0f, kInf, 0.02f),
                glm::vec3(3, 0, 0), 1e-4f);
}

TEST(MathUtilTest, SmoothDampRespectsMaxSpeedAndZeroTime) {
  float velocity = 0.0f;
  float value = 0.0f;
  for (int i = 0; i < 10; ++i) {
    float next = SmoothDamp(value, 100.0f, velocity, 0.5f, 2.0f, 0.1f);
    // A maximum speed of 2 over 0.1 s allows 0.2 a step; the small extra absorbs float rounding.
    EXPECT_LE(next - value, 2.0f * 0.1f + 1e-4f);
    value = next;
  }
  float before = velocity;
  // No time passes, so value and velocity must come back exactly as they were; deriving a velocity
  // by dividing by the zero step would spoil it.
  EXPECT_EQ(SmoothDamp(value, 100.0f, velocity, 0.5f, 2.0f, 0.0f), value);
  EXPECT_EQ(velocity, before);
  float angleVelocity = 0.0f;
  float angle = 350.0f;
  for (int i = 0; i < 300; ++i) {
    // The result is fed back unwrapped, which is why the angle ends at 370 and not at 10.
    angle = SmoothDampAngle(angle, 10.0f, angleVelocity, 0.2f, kInf, 1.0f / 60.0f);
  }
  EXPECT_NEAR(angle, 370.0f, 1e-2f);  // went forward through 360, not back through 180
}

}  // namespace
}  // namespace engine::math
