#pragma once
// A 4x4 matrix of floats, row-major, for the camera's view and projection. View space is the
// camera's local space (it looks along +z); projections map the view to x and y in [-1, 1] and
// depth between the clip planes to z in [0, 1], after the divide by w.
#include <array>

#include "engine/core/Math.h"

namespace engine::render {

struct Matrix4x4 {
    std::array<float, 16> m {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Matrix4x4 Identity() { return {}; }
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    static Matrix4x4 Perspective(float fovDegrees, float aspect, float zNear, float zFar);
    // World to camera space of a camera at `position` turned by `rotation` (scale ignored).
    static Matrix4x4 WorldToCamera(Vector3 position, Quaternion rotation);

    float At(int row, int column) const { return m[static_cast<std::size_t>(row * 4 + column)]; }
    float& At(int row, int column) { return m[static_cast<std::size_t>(row * 4 + column)]; }
    Matrix4x4 operator*(const Matrix4x4& o) const;
    // The point (w = 1) in homogeneous coordinates, before the divide.
    Vector4 MultiplyPoint4(Vector3 p) const;
    bool operator==(const Matrix4x4& o) const;
};

} // namespace engine::render
