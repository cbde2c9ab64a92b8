// Scalar, vector and rotation helpers for the game's left-handed, +y up, +z forward frame.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine::math {

// Angles named "degrees" are degrees; everything else takes radians. A rotation q turns a vector v
// into q * v; an object's forward is q * (0,0,1), up q * (0,1,0), right q * (1,0,0).

/// Squared distance under which two points count as the same point.
inline constexpr float kSamePointSqrDistance = 9.9999994e-11f;

// ---- scalars ----

/// t limited to [0, 1].
float Clamp01(float t);
/// a + (b - a) * t with t limited to [0, 1].
float Lerp(float a, float b, float t);
/// a + (b - a) * t for any t.
float LerpUnclamped(float a, float b, float t);
/// Where value lies between a and b, in [0, 1]; 0 when a == b.
float InverseLerp(float a, float b, float value);
/// t wrapped into [0, length) (a floor-based modulo, also for negative t).
float Repeat(float t, float length);
/// t bounced back and forth between 0 and length.
float PingPong(float t, float length);
/// current moved towards target by at most maxDelta, never past it.
float MoveTowards(float current, float target, float maxDelta);
/// Nearest integer, halves to the even one; saturates outside the int range; NaN gives 0.
int RoundToInt(float value);
/// True when a and b differ by float noise only (relative to their size, with a tiny floor).
bool ApproximatelyEqual(float a, float b);

// ---- angles in degrees ----

/// The shortest signed turn from current to target, in (-180, 180].
float DeltaAngle(float currentDegrees, float targetDegrees);
/// Interpolates along the shortest turn, t limited to [0, 1].
float LerpAngle(float aDegrees, float bDegrees, float t);
/// Turns current towards target along the shortest way by at most maxDelta degrees.
float MoveTowardsAngle(float currentDegrees, float targetDegrees, float maxDeltaDegrees);

// ---- critically damped smoothing ----

/// Moves current towards target like a critically damped spring that settles in about
/// smoothTime seconds; velocity carries the state between calls. Never passes the target and
/// never moves faster than maxSpeed. deltaTime <= 0 leaves everything unchanged.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);
glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity,
                     float smoothTime, float maxSpeed, float deltaTime);
/// SmoothDamp on an angle in degrees, taking the shortest turn.
float SmoothDampAngle(float currentDegrees, float targetDegrees, float& velocity, float smoothTime,
                      float maxSpeed, float deltaTime);

// ---- vectors ----

/// True when the squared distance between a and b is below kSamePointSqrDistance.
bool SamePoint(const glm::vec3& a, const glm::vec3& b);
/// a + (b - a) * t with t limited to [0, 1].
glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t);
glm::vec3 LerpUnclamped(const glm::vec3& a, const glm::vec3& b, float t);
/// current moved in a straight line towards target by at most maxDistance.
glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistance);
/// Turns current's direction towards target's by at most maxRadiansDelta and moves its length
/// towards target's length by at most maxMagnitudeDelta.
glm::vec3 RotateTowards(const glm::vec3& current, const glm::vec3& target, float maxRadiansDelta,
                        float maxMagnitudeDelta);
/// Spherical interpolation of two position vectors: the direction turns along the great arc and
/// the length changes linearly; t limited to [0, 1].
glm::vec3 Slerp(const glm::vec3& a, const glm::vec3& b, float t);
/// Unsigned angle between a and b in degrees, in [0, 180]; 0 if either is zero.
float Angle(const glm::vec3& a, const glm::vec3& b);
/// Angle(from, to) with the sign of the turn about axis (positive when cross(from, to) points
/// along axis).
float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis);
/// v without its component along normal (normal need not be unit); v itself for a zero normal.
glm::vec3 ProjectOnPlane(const glm::vec3& v, const glm::vec3& planeNormal);
/// The component of v along onNormal (need not be unit); zero for a zero onNormal.
glm::vec3 Project(const glm::vec3& v, const glm::vec3& onNormal);
/// direction mirrored off a surface with the given unit normal.
glm::vec3 Reflect(const glm::vec3& direction, const glm::vec3& normal);

// ---- rotations ----

/// Rotation of `degrees` about axis (need not be unit); identity for a zero axis.
glm::quat AngleAxis(float degrees, const glm::vec3& axis);
/// Rotation whose forward is along `forward` and whose up is as close to `up` as possible.
/// Identity for a zero forward; when forward is parallel to up, the shortest arc from +z.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0.0f, 1.0f, 0.0f));
/// Shortest-arc rotation turning direction from onto direction to; identity if either is zero;
/// a half turn about some perpendicular axis for opposite directions.
glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to);
/// Angle in degrees between two rotations, in [0, 180].
float Angle(const glm::quat& a, const glm::quat& b);
/// True when a and b are the same rotation up to float noise (q and -q are the same).
bool SameRotation(const glm::quat& a, const glm::quat& b);
/// from turned towards to by at most maxDegreesDelta (onto to if it is closer).
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegreesDelta);
/// Shortest-path spherical interpolation of rotations, t limited to [0, 1].
glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t);
/// Shortest-path spherical interpolation of rotations for any t.
glm::quat SlerpUnclamped(const glm::quat& a, const glm::quat& b, float t);
/// Rotation from Euler angles in degrees: about z first, then x, then y (qY * qX * qZ).
glm::quat Euler(const glm::vec3& degrees);
/// Euler angles in degrees (each in [0, 360)) that Euler() turns back into q.
glm::vec3 ToEuler(const glm::quat& q);

}  // namespace engine::math
