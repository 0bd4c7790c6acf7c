/*
 * Builds view and projection matrices and multiplies them for column vectors, so in projection *
 * view the view applies first.
 */
#include "engine/render/Matrix4x4.h"

#include <cmath>

namespace engine::render {

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4x4 r;
    r.At(0, 0) = 2 / (right - left);
    r.At(0, 3) = -(right + left) / (right - left);
    r.At(1, 1) = 2 / (top - bottom);
    r.At(1, 3) = -(top + bottom) / (top - bottom);
    // Depth is linear here: with planes 1 and 5, z = 3 gives 3/4 - 1/4 = 0.5.
    r.At(2, 2) = 1 / (zFar - zNear);
    r.At(2, 3) = -zNear / (zFar - zNear);
    return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovDegrees, float aspect, float zNear, float zFar)
{
    const float f = 1 / std::tan(fovDegrees * kDeg2Rad / 2);
    Matrix4x4 r;
    r.At(0, 0) = f / aspect;
    r.At(1, 1) = f;
    r.At(2, 2) = zFar / (zFar - zNear);
    // With planes 1 and 3 the two entries are 1.5 and -1.5: z = 1 gives 0, and z = 3 gives 3,
    // which the divide by w = 3 turns into 1.
    r.At(2, 3) = -zNear * zFar / (zFar - zNear);
    // w takes the view-space z, so the later divide shrinks distant points. The identity's 1 at
    // (3, 3) has to be cleared, or it would be added to w.
    r.At(3, 2) = 1;
    r.At(3, 3) = 0;
    return r;
}

Matrix4x4 Matrix4x4::WorldToCamera(Vector3 position, Quaternion rotation)
{
    const Quaternion inverse = Quaternion::Inverse(rotation);
    // The inversely turned axes form the columns of the inverse rotation.
    const Vector3 axes[3] = {inverse * Vector3::Right(), inverse * Vector3::Up(), inverse * Vector3::Forward()};
    Matrix4x4 r;
    for (int column = 0; column < 3; ++column) {
        r.At(0, column) = axes[column].x;
        r.At(1, column) = axes[column].y;
        r.At(2, column) = axes[column].z;
    }
    // The translation applies after the rotation, so the negated position must be turned into
    // camera space as well.
    const Vector3 moved = inverse * -position;
    r.At(0, 3) = moved.x;
    r.At(1, 3) = moved.y;
    r.At(2, 3) = moved.z;
    return r;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const
{
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += At(row, k) * o.At(k, column);
            r.At(row, column) = sum;
        }
    return r;
}

Vector4 Matrix4x4::MultiplyPoint4(Vector3 p) const
{
    auto row = [&](int i) { return At(i, 0) * p.x + At(i, 1) * p.y + At(i, 2) * p.z + At(i, 3); };
    return {row(0), row(1), row(2), row(3)};
}

bool Matrix4x4::operator==(const Matrix4x4& o) const
{
    for (std::size_t i = 0; i < m.size(); ++i)
        if (std::fabs(m[i] - o.m[i]) > kEpsilon)
            return false;
    return true;
}

} // namespace engine::render
