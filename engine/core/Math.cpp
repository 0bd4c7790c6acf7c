/*
 * Float comparison, quaternion rotations and growth of bounding boxes. Angles enter and leave in
 * degrees and are turned into radians for the trigonometric calls. Euler and EulerAngles share one
 * rotation order, so a change to one must be matched in the other.
 */
#include "engine/core/Math.h"

#include <algorithm>

namespace engine {

bool Approximately(float a, float b)
{
    // The tolerance grows with the larger value: around 1000 it is about 0.001. The fixed floor
    // takes over near zero, where the relative part vanishes.
    float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), kFloatEpsilon * 8);
    return std::fabs(b - a) < tolerance;
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg)
{
    Quaternion qx = AngleAxis(xDeg, Vector3::Right());
    Quaternion qy = AngleAxis(yDeg, Vector3::Up());
    Quaternion qz = AngleAxis(zDeg, Vector3::Forward());
    // The rightmost factor acts on a vector first: Z, then X, then Y.
    return qy * qx * qz;
}

Quaternion Quaternion::AngleAxis(float deg, const Vector3& axis)
{
    Vector3 n = axis.Normalized();
    float half = deg * kDeg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Inverse(Quaternion q)
{
    // This is the squared length, so dividing the conjugate by it also inverts quaternions that
    // are not of unit length.
    float n = Dot(q, q);
    if (n < kEpsilon)
        return Identity();
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion Quaternion::Normalized() const
{
    float n = std::sqrt(Dot(*this, *this));
    if (n < kEpsilon)
        return Identity();
    return {x / n, y / n, z / n, w / n};
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    float cosTheta = Dot(a, b);
    // q and -q are the same rotation; flipping one sign takes the shorter arc.
    if (cosTheta < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        cosTheta = -cosTheta;
    }
    // Nearly equal rotations make sin(theta) approach zero, so a normalised linear blend replaces
    // the division below.
    if (cosTheta > 1.0f - kEpsilon) {
        Quaternion q {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        return q.Normalized();
    }
    float theta = std::acos(cosTheta);
    float sa = std::sin((1 - t) * theta) / std::sin(theta);
    float sb = std::sin(t * theta) / std::sin(theta);
    return Quaternion {a.x * sa + b.x * sb, a.y * sa + b.y * sb, a.z * sa + b.z * sb, a.w * sa + b.w * sb}.Normalized();
}

Vector3 Quaternion::operator*(Vector3 v) const
{
    // v' = v + 2w(u x v) + 2u x (u x v), u = vector part.
    Vector3 u {x, y, z};
    // Needs a unit quaternion. For 90 degrees about Y and v = (1, 0, 0), t is (0, 0, -1.414) and
    // the result (0, 0, -1).
    Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * w + Vector3::Cross(u, t);
}

Vector3 Quaternion::EulerAngles() const
{
    // Inverse of Euler(): q = qy * qx * qz.
    Quaternion q = Normalized();
    float sinX = 2.0f * (q.w * q.x - q.y * q.z);
    float ex;
    float ey;
    float ez;
    // At a pitch of 90 degrees either way, Y and Z turn about the same axis, so Z is set to 0 and
    // Y takes the whole turn. This also keeps asin within its domain.
    if (std::fabs(sinX) >= 1.0f - 1e-6f) {
        ex = std::copysign(90.0f, sinX);
        ey = std::atan2(2.0f * (q.w * q.y - q.x * q.z), 1.0f - 2.0f * (q.y * q.y + q.z * q.z)) * kRad2Deg;
        ez = 0;
    } else {
        ex = std::asin(sinX) * kRad2Deg;
        ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)) * kRad2Deg;
        ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)) * kRad2Deg;
    }
    // Negative angles are shifted by a full turn: -90 becomes 270.
    auto wrap = [](float a) { return a < 0 ? a + 360.0f : a; };
    return {wrap(ex), wrap(ey), wrap(ez)};
}

void Bounds::Encapsulate(Vector3 p)
{
    // Works on corners, then converts back: x from -1 to 1 with p.x = 3 gives center 1 and extent
    // 2.
    Vector3 lo = Min(), hi = Max();
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    center = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
}

} // namespace engine
