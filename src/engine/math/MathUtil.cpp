// Scalar, vector and rotation helpers for the game's left-handed, +y up, +z forward frame.
#include "engine/math/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

namespace engine::math {
namespace {

constexpr float kDegToRad = 0.017453292519943295f;
constexpr float kRadToDeg = 57.29577951308232f;
// Below this squared length a direction is treated as zero.
constexpr float kTinySqr = 1e-15f;

// Any unit vector perpendicular to the unit vector v.
glm::vec3 AnyPerpendicular(const glm::vec3& v) {
  // The cross product with x vanishes when v lies almost along x; such a v is far from y, so the
  // second try has a usable length.
  glm::vec3 p = glm::cross(v, glm::vec3(1.0f, 0.0f, 0.0f));
  if (glm::dot(p, p) < 1e-6f) p = glm::cross(v, glm::vec3(0.0f, 1.0f, 0.0f));
  return glm::normalize(p);
}

// Turns unit vector a towards unit vector b by `radians` about their common normal.
glm::vec3 TurnDirection(const glm::vec3& a, const glm::vec3& b, float radians) {
  glm::vec3 axis = glm::cross(a, b);
  // Parallel or opposite vectors have no common normal, and normalising the zero cross product
  // would give NaN. For opposite vectors any perpendicular is a valid axis for the turn.
  axis = glm::dot(axis, axis) < kTinySqr ? AnyPerpendicular(a) : glm::normalize(axis);
  return glm::angleAxis(radians, axis) * a;
}

float AngleBetweenUnit(const glm::vec3& a, const glm::vec3& b) {
  // Rounding can push the dot product of two unit vectors slightly past 1, where acos returns NaN.
  return std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f));
}

// Gives 0 up to but not including 360. A tiny negative angle such as -1e-9 plus 360 rounds to
// exactly 360 in float, which is folded to 0.
float WrapDegrees(float degrees) {
  float wrapped = Repeat(degrees, 360.0f);
  return wrapped >= 360.0f ? 0.0f : wrapped;
}

}  // namespace

// ---- scalars ----

float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

// Also works on a falling range: from 10 to 0 the value 2.5 gives 0.75. Equal ends return 0
// instead of dividing by zero.
float InverseLerp(float a, float b, float value) {
  return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
}

// floor, unlike fmod, brings negative input into range too: -30 with length 360 gives 330. The
// clamp catches rounding, so the result can equal `length` itself. `length` must be positive.
float Repeat(float t, float length) {
  return std::clamp(t - std::floor(t / length) * length, 0.0f, length);
}

// Folds a sawtooth of twice the length into a triangle: t = 5 with length 3 gives r = 5 and
// returns 1.
float PingPong(float t, float length) {
  float r = Repeat(t, length * 2.0f);
  return length - std::fabs(r - length);
}

float MoveTowards(float current, float target, float maxDelta) {
  // Returns the target itself when it is in reach, so repeated calls arrive exactly instead of
  // swinging around it: 9 towards 10 by at most 3 gives 10.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + std::copysign(maxDelta, target - current);
}

// Rounds halves to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. NaN gives 0,
// and values beyond the int range, infinities included, stop at its ends.
int RoundToInt(float value) {
  if (std::isnan(value)) return 0;
  // Done by hand so the result never depends on the floating-point rounding mode.
  float lower = std::floor(value);
  float fraction = value - lower;  // exact for floats
  // Held as double because float cannot represent the largest int, which would blur the range
  // tests below.
  double rounded = lower;
  if (fraction > 0.5f || (fraction == 0.5f && std::fmod(lower, 2.0f) != 0.0f)) rounded += 1.0;
  if (rounded >= static_cast<double>(std::numeric_limits<int>::max())) {
    return std::numeric_limits<int>::max();
  }
  if (rounded <= static_cast<double>(std::numeric_limits<int>::min())) {
    return std::numeric_limits<int>::min();
  }
  return static_cast<int>(rounded);
}

bool ApproximatelyEqual(float a, float b) {
  float scale = std::max(std::fabs(a), std::fabs(b));
  // The tolerance grows with the larger value, about 0.001 at 1000. Near zero only a minute floor
  // remains, so 0 and 1e-7 are not equal.
  return std::fabs(b - a) < std::max(1e-6f * scale, std::numeric_limits<float>::min() * 8.0f);
}

// ---- angles in degrees ----

float DeltaAngle(float currentDegrees, float targetDegrees) {
  // The shortest signed turn, above -180 and up to 180: from 350 to 10 is 20, from 10 to 350 is
  // -20.
  float delta = Repeat(targetDegrees - currentDegrees, 360.0f);
  return delta > 180.0f ? delta - 360.0f : delta;
}

float LerpAngle(float aDegrees, float bDegrees, float t) {
  // The result is not wrapped: half-way from 350 to 10 is 360, not 0.
  return aDegrees + DeltaAngle(aDegrees, bDegrees) * Clamp01(t);
}

float MoveTowardsAngle(float currentDegrees, float targetDegrees, float maxDeltaDegrees) {
  float delta = DeltaAngle(currentDegrees, targetDegrees);
  // Within reach the caller's own target is returned, so the number may jump by a full turn: 350
  // towards 10 by at most 30 returns 10.
  if (-maxDeltaDegrees < delta && delta < maxDeltaDegrees) return targetDegrees;
  return MoveTowards(currentDegrees, currentDegrees + delta, maxDeltaDegrees);
}

// ---- critically damped smoothing ----

namespace {

// The spring's decay over one step, a cheap approximation of exp(-omega * dt).
float SpringDecay(float omega, float deltaTime) {
  float x = omega * deltaTime;
  // The polynomial approximates exp(x), so for x >= 0 its reciprocal stays above 0 and at most 1.
  return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
}

}  // namespace

// `velocity` is the spring's state: the caller keeps it between calls and passes it back
// unchanged. From 0 to 10 at rest, with smoothTime 1, a step of 0.5 and a large maxSpeed, omega is
// 2 and decay about 0.368; the result is about 2.63 and the velocity about 7.37.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
  // Written as a negated test so that NaN is caught as well; the velocity is left alone.
  if (!(deltaTime > 0.0f)) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float decay = SpringDecay(omega, deltaTime);
  // Speed is limited by pulling the goal closer: maxSpeed 10 and smoothTime 0.5 allow a gap of 5,
  // so from 0 towards 100 the spring aims at 5 in this step.
  float maxChange = maxSpeed * smoothTime;
  float change = std::clamp(current - target, -maxChange, maxChange);
  float goal = current - change;
  // Must be computed before the next line overwrites velocity, because the output needs the old
  // one.
  float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float output = goal + (change + temp) * decay;
  // The approximation can step past the target; stop on it instead.
  if ((target - current > 0.0f) == (output > target)) {
    output = target;
    velocity = 0.0f;
  }
  return output;
}

glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity,
                     float smoothTime, float maxSpeed, float deltaTime) {
  if (!(deltaTime > 0.0f)) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float decay = SpringDecay(omega, deltaTime);
  float maxChange = maxSpeed * smoothTime;
  glm::vec3 change = current - target;
  float changeSqr = glm::dot(change, change);
  // Shortens the whole vector rather than each component, so the limit does not bend the path.
  if (changeSqr > maxChange * maxChange) change *= maxChange / std::sqrt(changeSqr);
  glm::vec3 goal = current - change;
  glm::vec3 temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  glm::vec3 output = goal + (change + temp) * decay;
  // A positive dot product means the output lies beyond the target as seen from the start; it then
  // stops there, as in the scalar version.
  if (glm::dot(target - current, output - target) > 0.0f) {
    output = target;
    velocity = glm::vec3(0.0f);
  }
  return output;
}

float SmoothDampAngle(float currentDegrees, float targetDegrees, float& velocity, float smoothTime,
                      float maxSpeed, float deltaTime) {
  // Moves the target to the nearest equivalent angle, such as 370 instead of 10 when starting at
  // 350. The result is therefore not wrapped to 0..360.
  float target = currentDegrees + DeltaAngle(currentDegrees, targetDegrees);
  return SmoothDamp(currentDegrees, target, velocity, smoothTime, maxSpeed, deltaTime);
}

// ---- vectors ----

bool SamePoint(const glm::vec3& a, const glm::vec3& b) {
  glm::vec3 d = a - b;
  return glm::dot(d, d) < kSamePointSqrDistance;
}

glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t) {
  return a + (b - a) * Clamp01(t);
}

glm::vec3 LerpUnclamped(const glm::vec3& a, const glm::vec3& b, float t) {
  return a + (b - a) * t;
}

glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistance) {
  glm::vec3 diff = target - current;
  float distSqr = glm::dot(diff, diff);
  // The zero test prevents a division by zero below. The sign test matters because squaring would
  // hide a negative maxDistance, which moves away from the target.
  if (distSqr == 0.0f || (maxDistance >= 0.0f && distSqr <= maxDistance * maxDistance)) {
    return target;
  }
  return current + diff / std::sqrt(distSqr) * maxDistance;
}

// Direction and length change independently: from (1, 0, 0) to (0, 2, 0) with limits of a quarter
// of pi and 0.5 the result points 45 degrees between them and has length 1.5.
glm::vec3 RotateTowards(const glm::vec3& current, const glm::vec3& target, float maxRadiansDelta,
                        float maxMagnitudeDelta) {
  float currentLen = glm::length(current);
  float targetLen = glm::length(target);
  // A zero vector has no direction to turn, so the change is a straight move instead.
  if (currentLen * currentLen < kTinySqr || targetLen * targetLen < kTinySqr) {
    return MoveTowards(current, target, maxMagnitudeDelta);
  }
  glm::vec3 from = current / currentLen;
  glm::vec3 to = target / targetLen;
  float angle = AngleBetweenUnit(from, to);
  glm::vec3 dir = angle <= maxRadiansDelta ? to : TurnDirection(from, to, maxRadiansDelta);
  return dir * MoveTowards(currentLen, targetLen, maxMagnitudeDelta);
}

glm::vec3 Slerp(const glm::vec3& a, const glm::vec3& b, float t) {
  t = Clamp01(t);
  float lenA = glm::length(a);
  float lenB = glm::length(b);
  // Dividing by a near-zero length would give a meaningless direction, so this case blends in a
  // straight line.
  if (lenA * lenA < kTinySqr || lenB * lenB < kTinySqr) return LerpUnclamped(a, b, t);
  glm::vec3 from = a / lenA;
  glm::vec3 to = b / lenB;
  glm::vec3 dir = TurnDirection(from, to, AngleBetweenUnit(from, to) * t);
  // The length is blended linearly while the direction turns evenly: lengths 1 and 3 give 2 at t =
  // 0.5.
  return dir * LerpUnclamped(lenA, lenB, t);
}

float Angle(const glm::vec3& a, const glm::vec3& b) {
  float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
  // The angle to a zero vector is reported as 0 instead of dividing by zero.
  if (denom < 1e-15f) return 0.0f;
  return std::acos(std::clamp(glm::dot(a, b) / denom, -1.0f, 1.0f)) * kRadToDeg;
}

float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis) {
  float angle = Angle(from, to);
  // The sign depends on which side `axis` lies: from +x to +y is 90 about +z and -90 about -z.
  return glm::dot(axis, glm::cross(from, to)) < 0.0f ? -angle : angle;
}

glm::vec3 ProjectOnPlane(const glm::vec3& v, const glm::vec3& planeNormal) {
  float sqr = glm::dot(planeNormal, planeNormal);
  if (sqr < kTinySqr) return v;
  // Dividing by the squared length lets the normal have any length: (1, 2, 3) with normal (0, 2,
  // 0) gives (1, 0, 3).
  return v - planeNormal * (glm::dot(v, planeNormal) / sqr);
}

glm::vec3 Project(const glm::vec3& v, const glm::vec3& onNormal) {
  float sqr = glm::dot(onNormal, onNormal);
  // Returns zero where ProjectOnPlane returns v, so the two parts add up to v for a zero normal as
  // well.
  if (sqr < kTinySqr) return glm::vec3(0.0f);
  return onNormal * (glm::dot(v, onNormal) / sqr);
}

// The normal must have unit length, since nothing here divides by it. (1, -1, 0) off (0, 1, 0)
// gives (1, 1, 0).
glm::vec3 Reflect(const glm::vec3& direction, const glm::vec3& normal) {
  return direction - 2.0f * glm::dot(normal, direction) * normal;
}

// ---- rotations ----

glm::quat AngleAxis(float degrees, const glm::vec3& axis) {
  // A zero axis cannot be normalised, so it yields the identity; glm's constructor takes w first.
  if (glm::dot(axis, axis) < kTinySqr) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  return glm::angleAxis(degrees * kDegToRad, glm::normalize(axis));
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
  if (glm::dot(forward, forward) < kTinySqr) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  glm::vec3 f = glm::normalize(forward);
  // The order up x forward gives +x for +y up and +z forward; swapping the operands would mirror
  // the frame.
  glm::vec3 right = glm::cross(up, f);
  // When `up` is zero or parallel to the view there is no sideways direction, so the shortest turn
  // from +z is used and the roll is whatever that leaves.
  if (glm::dot(right, right) < 1e-12f) return FromToRotation(glm::vec3(0.0f, 0.0f, 1.0f), f);
  right = glm::normalize(right);
  // Recomputed because the given `up` need not be at right angles to the view, and quat_cast needs
  // an orthonormal matrix. Its columns are the turned x, y and z axes.
  glm::vec3 realUp = glm::cross(f, right);
  return glm::normalize(glm::quat_cast(glm::mat3(right, realUp, f)));
}

glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to) {
  if (glm::dot(from, from) < kTinySqr || glm::dot(to, to) < kTinySqr) {
    return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  }
  glm::vec3 a = glm::normalize(from);
  glm::vec3 b = glm::normalize(to);
  float d = glm::dot(a, b);
  // For opposite vectors both 1 + d and the cross product go to zero and leave nothing to
  // normalise; a half turn about any perpendicular does the job.
  if (d < -0.999999f) return glm::angleAxis(3.14159265358979f, AnyPerpendicular(a));
  // Half-way quaternion: (1 + cos, sin * axis) normalised is the half-angle form.
  return glm::normalize(glm::quat(1.0f + d, glm::cross(a, b)));
}

float Angle(const glm::quat& a, const glm::quat& b) {
  // q and -q are the same rotation, so the sign of the dot product is dropped. What remains is the
  // cosine of half the angle, hence the factor 2 below.
  float d = std::min(std::fabs(glm::dot(a, b)), 1.0f);
  // Rotations closer than about 0.16 degrees count as angle 0, the same threshold as in
  // SameRotation.
  return d > 0.999999f ? 0.0f : 2.0f * std::acos(d) * kRadToDeg;
}

bool SameRotation(const glm::quat& a, const glm::quat& b) {
  return std::fabs(glm::dot(a, b)) > 0.999999f;
}

glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegreesDelta) {
  float angle = Angle(from, to);
  // Also prevents the division by zero in the next step.
  if (angle == 0.0f) return to;
  // The share of the way allowed: 90 degrees apart with a limit of 30 gives t = 1/3. The cap at 1
  // prevents overshoot.
  return SlerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t) {
  return SlerpUnclamped(a, b, Clamp01(t));
}

glm::quat SlerpUnclamped(const glm::quat& a, const glm::quat& b, float t) {
  glm::quat target = b;
  float cosTheta = glm::dot(a, b);
  // Negating b keeps its rotation but picks the nearer of its two quaternions, so the blend takes
  // the short way round.
  if (cosTheta < 0.0f) {
    target = -b;
    cosTheta = -cosTheta;
  }
  if (cosTheta > 0.9995f) {
    // Nearly equal: a normalised straight blend is accurate and avoids dividing by sin(~0).
    return glm::normalize(glm::quat(a.w + (target.w - a.w) * t, a.x + (target.x - a.x) * t,
                                    a.y + (target.y - a.y) * t, a.z + (target.z - a.z) * t));
  }
  float theta = std::acos(std::min(cosTheta, 1.0f));
  float sinTheta = std::sin(theta);
  // The weights keep the turning speed constant; with theta at 60 degrees and t = 0.5 both are
  // about 0.577. A t outside 0..1 carries on along the same arc.
  float wa = std::sin((1.0f - t) * theta) / sinTheta;
  float wb = std::sin(t * theta) / sinTheta;
  return glm::normalize(a * wa + target * wb);
}

glm::quat Euler(const glm::vec3& degrees) {
  glm::quat qx = glm::angleAxis(degrees.x * kDegToRad, glm::vec3(1.0f, 0.0f, 0.0f));
  glm::quat qy = glm::angleAxis(degrees.y * kDegToRad, glm::vec3(0.0f, 1.0f, 0.0f));
  glm::quat qz = glm::angleAxis(degrees.z * kDegToRad, glm::vec3(0.0f, 0.0f, 1.0f));
  // Applied to a vector from right to left: z first, then x, then y. ToEuler relies on this order.
  return qy * qx * qz;
}

glm::vec3 ToEuler(const glm::quat& q) {
  // With R = Ry * Rx * Rz: R[1][2] = -sin x, R[0][2] = sin y cos x, R[2][2] = cos y cos x,
  // R[1][0] = sin z cos x, R[1][1] = cos z cos x (row, column).
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  auto at = [&m](int row, int col) { return m[col][row]; };  // glm is column-major
  // The root is never negative, so x is taken from -90..90; of the two angle sets describing a
  // rotation, this one is chosen.
  float cosX = std::sqrt(at(0, 2) * at(0, 2) + at(2, 2) * at(2, 2));
  float x = std::atan2(-at(1, 2), cosX);
  float y;
  float z;
  // Below this limit both arguments of the usual atan2 calls for y and z are nearly zero, and the
  // angles would be noise.
  if (cosX > 1e-6f) {
    y = std::atan2(at(0, 2), at(2, 2));
    z = std::atan2(at(1, 0), at(1, 1));
  } else {
    // Looking straight up or down: y and z turn about the same axis, so put it all in y.
    y = std::atan2(-at(2, 0), at(0, 0));
    z = 0.0f;
  }
  // Wrapping turns negative angles into their positive equivalents, so a pitch of -30 is reported
  // as 330.
  return glm::vec3(WrapDegrees(x * kRadToDeg), WrapDegrees(y * kRadToDeg),
                   WrapDegrees(z * kRadToDeg));
}

}  // namespace engine::math
