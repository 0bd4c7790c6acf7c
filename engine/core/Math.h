/*
 * Small value types used throughout the engine for geometry and colour, written as aggregates so
 * that brace initialisation works and most operators can be constexpr. Arithmetic is plain
 * per-component work that does not clamp, renormalise or check a divisor. Equality is tolerant
 * rather than exact, and each type chooses its own measure: distance for vectors, angle for
 * quaternions, channel by channel for colours. Rect and Bounds build on the vectors but treat
 * their edges differently, so a test cannot be carried over from one to the other unchanged.
 */
#pragma once
// Plain value types for positions, rotations, colours and rectangles, with the usual operators.
// Rotations are unit quaternions; Euler angles are in degrees, applied Z, then X, then Y.
#include <cmath>
#include <limits>

namespace engine {

// An absolute tolerance, used as a length by the vectors (squared there, 1e-10, to match a squared
// distance) and as a per-channel difference by Color. Absolute means it shrinks in effect as
// values grow: near 1000 neighbouring floats are about 6e-5 apart, so equality there is
// practically exact.
inline constexpr float kEpsilon = 1e-5f;
inline constexpr float kDeg2Rad = 0.017453292519943295f;
inline constexpr float kRad2Deg = 57.29577951308232f;
// The smallest positive float (a denormal), the base of Approximately's tolerance near zero.
inline constexpr float kFloatEpsilon = std::numeric_limits<float>::denorm_min();

// Whether two floats are equal up to rounding: within a millionth of the larger magnitude, and
// within 8 times the smallest positive float near zero (not kEpsilon, which is a distance).
bool Approximately(float a, float b);

struct Vector2 {
    float x = 0, y = 0;

    static constexpr Vector2 Zero() { return {0, 0}; }
    static constexpr Vector2 One() { return {1, 1}; }

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) { return *this = *this + o; }
    Vector2& operator-=(Vector2 o) { return *this = *this - o; }
    Vector2& operator*=(float s) { return *this = *this * s; }
    // Approximate equality, as gameplay code expects of positions.
    bool operator==(Vector2 o) const { return (*this - o).SqrMagnitude() < kEpsilon * kEpsilon; }

    constexpr float SqrMagnitude() const { return x * x + y * y; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    Vector2 Normalized() const
    {
        float m = Magnitude();
        // Vectors no longer than 1e-5 give zero instead of a division by almost nothing, so
        // callers that need a unit vector must handle a zero result.
        return m > kEpsilon ? *this / m : Zero();
    }
    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
    // t is not clamped, so values outside 0 to 1 extrapolate: from 2 to 6, t = 0.5 gives 4 and t =
    // 1.5 gives 8.
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
};
constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
    float x = 0, y = 0, z = 0;

    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
    static constexpr Vector3 Up() { return {0, 1, 0}; }
    static constexpr Vector3 Right() { return {1, 0, 0}; }
    static constexpr Vector3 Forward() { return {0, 0, 1}; }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    Vector3& operator-=(Vector3 o) { return *this = *this - o; }
    Vector3& operator*=(float s) { return *this = *this * s; }
    bool operator==(Vector3 o) const { return (*this - o).SqrMagnitude() < kEpsilon * kEpsilon; }

    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    Vector3 Normalized() const
    {
        float m = Magnitude();
        // Same cut-off as Vector2: a length of 1e-5 or less becomes zero, not a unit vector.
        return m > kEpsilon ? *this / m : Zero();
    }
    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Order matters, since swapping the arguments negates the result. Right cross Up gives (0, 0,
    // 1), which is Forward; parallel vectors give zero.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b)
    {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
};
constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;

    constexpr Vector4 operator+(Vector4 o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr Vector4 operator-(Vector4 o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    constexpr Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr Vector4 operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
    // The difference dotted with itself is the squared distance, hence the squared tolerance. All
    // four components count, w included.
    bool operator==(Vector4 o) const { return Dot(*this - o, *this - o) < kEpsilon * kEpsilon; }
    static constexpr float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static constexpr Vector4 Lerp(Vector4 a, Vector4 b, float t) { return a + (b - a) * t; }
};

struct Quaternion {
    // w defaults to 1 so that a default-constructed value is the identity; four zeros would not
    // describe a rotation.
    float x = 0, y = 0, z = 0, w = 1;

    static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }
    // Degrees; rotates about Z, then X, then Y.
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion Euler(const Vector3& deg) { return Euler(deg.x, deg.y, deg.z); }
    static Quaternion AngleAxis(float deg, const Vector3& axis);
    static constexpr float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static Quaternion Inverse(Quaternion q);
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    Quaternion Normalized() const;
    Vector3 EulerAngles() const;

    // The Hamilton product, which does not commute: (1, 0, 0, 0) times (0, 1, 0, 0) gives (0, 0,
    // 1, 0), and the reverse order gives (0, 0, -1, 0). The result is not renormalised, so
    // rounding error in the length builds up over long chains of products.
    constexpr Quaternion operator*(Quaternion o) const
    {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vector3 operator*(Vector3 v) const;
    // Same rotation (q and -q are equal).
    bool operator==(Quaternion o) const { return std::fabs(Dot(*this, o)) > 1.0f - kEpsilon; }
};

struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }

    // Alpha takes part like any other channel and nothing is clamped: White plus White has every
    // channel at 2, alpha included.
    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    bool operator==(Color o) const
    {
        // Each channel is held to the tolerance separately, so small differences in several
        // channels do not add up as they do in a vector's distance.
        return std::fabs(r - o.r) < kEpsilon && std::fabs(g - o.g) < kEpsilon && std::fabs(b - o.b) < kEpsilon
            && std::fabs(a - o.a) < kEpsilon;
    }
    static constexpr Color Lerp(Color x, Color y, float t) { return x + (y - x) * t; }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax)
    {
        // The corners are not sorted; an xmax below xmin yields a negative width, and such a
        // rectangle contains no point.
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }
    constexpr float XMin() const { return x; }
    constexpr float YMin() const { return y; }
    constexpr float XMax() const { return x + width; }
    constexpr float YMax() const { return y + height; }
    constexpr Vector2 Position() const { return {x, y}; }
    constexpr Vector2 Size() const { return {width, height}; }
    constexpr Vector2 Center() const { return {x + width / 2, y + height / 2}; }
    // Half open: the minimum edges belong to the rectangle and the maximum edges do not. With x =
    // 0 and width = 10, 0 is inside and 10 is outside, so tiles laid side by side do not both
    // claim a point on their shared edge.
    constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    constexpr bool Overlaps(const Rect& o) const
    {
        // Strict comparisons, so rectangles that merely touch do not overlap: spans 0 to 10 and 10
        // to 20 fail because 10 > 10 is false.
        return o.XMax() > XMin() && o.XMin() < XMax() && o.YMax() > YMin() && o.YMin() < YMax();
    }
    bool operator==(const Rect& o) const
    {
        return Vector2 {x, y} == Vector2 {o.x, o.y} && Vector2 {width, height} == Vector2 {o.width, o.height};
    }
};

// Axis-aligned box given by centre and extents (half size).
struct Bounds {
    Vector3 center;
    Vector3 extents;

    // Halves the full size, because extents reach from the centre to a face: a size of (2, 4, 6)
    // is stored as (1, 2, 3).
    static Bounds FromCenterSize(Vector3 c, Vector3 size) { return {c, size * 0.5f}; }
    Vector3 Size() const { return extents * 2.0f; }
    Vector3 Min() const { return center - extents; }
    Vector3 Max() const { return center + extents; }
    bool Contains(Vector3 p) const
    {
        Vector3 lo = Min(), hi = Max();
        // Closed on both sides, unlike Rect, so a point on a maximum face is inside and a box of
        // zero size still contains its centre.
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    bool Intersects(const Bounds& o) const
    {
        Vector3 a0 = Min(), a1 = Max(), b0 = o.Min(), b1 = o.Max();
        // Boxes are apart as soon as one axis separates them. Touching faces count as
        // intersecting, which again differs from Rect::Overlaps.
        return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
    }
    void Encapsulate(Vector3 p);
    bool operator==(const Bounds& o) const { return center == o.center && extents == o.extents; }
};

} // namespace engine
