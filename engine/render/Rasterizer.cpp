/*
 * Projects world bounds to screen rectangles and fills pixels with a flat colour. DeviceRect gives
 * a rectangle from -1 to 1, ToPixels scales it to a target's size, and FillRect clips it to the
 * texture and writes it. Clear is a fill of the whole target.
 */
#include "engine/render/Rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace engine::render {
namespace {

// Clamping comes before scaling, so colours saturate: 0.5 gives 127.5, rounded to 128, and 2 gives
// 255.
std::uint8_t Byte(float channel)
{
    return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255));
}

// First pixel whose centre lies at or after `edge`, within [0, size].
int FirstCovered(float edge, int size)
{
    // Pixel i has its centre at i + 0.5: an edge at 2.5 gives 2, one at 2.6 gives 3.
    const float first = std::ceil(edge - 0.5f);
    // The negated test also catches NaN. Limits are checked as floats, because casting a float
    // outside the int range is undefined.
    if (!(first > 0))
        return 0;
    return first >= static_cast<float>(size) ? size : static_cast<int>(first);
}

} // namespace

void Rasterizer::Clear(Texture2D& target, Color color)
{
    FillRect(target, {0, 0, static_cast<float>(target.Width()), static_cast<float>(target.Height())}, color);
}

void Rasterizer::FillRect(Texture2D& target, const Rect& rect, Color color)
{
    const int x0 = FirstCovered(rect.XMin(), target.Width());
    // The end is exclusive and follows the same rule as the start, so rectangles that share an
    // edge neither overlap nor leave a gap.
    const int x1 = FirstCovered(rect.XMax(), target.Width());
    const int y0 = FirstCovered(rect.YMin(), target.Height());
    const int y1 = FirstCovered(rect.YMax(), target.Height());
    const std::uint8_t rgba[4] = {Byte(color.r), Byte(color.g), Byte(color.b), Byte(color.a)};
    const auto bytes = static_cast<std::size_t>(target.BytesPerPixel());
    auto& pixels = target.Pixels();
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::size_t at
                = (static_cast<std::size_t>(y) * static_cast<std::size_t>(target.Width()) + static_cast<std::size_t>(x))
                * bytes;
            // The source holds four bytes, so a pixel format may use at most 4.
            std::copy(rgba, rgba + bytes, pixels.begin() + static_cast<std::ptrdiff_t>(at));
        }
}

std::optional<Rect> Rasterizer::DeviceRect(const Bounds& bounds, const Matrix4x4& viewProjection)
{
    const Vector3 lo = bounds.Min(), hi = bounds.Max();
    float minX = std::numeric_limits<float>::max(), minY = minX, minZ = minX;
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX, maxZ = maxX;
    bool any = false;
    for (int corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 of the index choose x, y and z: corner 5 is (hi.x, lo.y, hi.z).
        const Vector3 p {(corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z};
        const Vector4 clip = viewProjection.MultiplyPoint4(p);
        if (!(clip.w > kEpsilon))
            continue;
        any = true;
        minX = std::min(minX, clip.x / clip.w);
        maxX = std::max(maxX, clip.x / clip.w);
        minY = std::min(minY, clip.y / clip.w);
        maxY = std::max(maxY, clip.y / clip.w);
        minZ = std::min(minZ, clip.z / clip.w);
        maxZ = std::max(maxZ, clip.z / clip.w);
    }
    // Only depth rejects a box here; one wholly off to the side still returns its rectangle, and
    // Cull tests that overlap itself.
    if (!any || maxZ < 0 || minZ > 1 || std::isnan(minX + maxX + minY + maxY))
        return std::nullopt;
    return Rect::MinMaxRect(minX, minY, maxX, maxY);
}

Rect Rasterizer::ToPixels(const Rect& deviceRect, int width, int height)
{
    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    // With a width of 200, x = 0.5 becomes 1.5 / 2 * 200 = 150.
    return Rect::MinMaxRect((deviceRect.XMin() + 1) / 2 * w, (deviceRect.YMin() + 1) / 2 * h,
        (deviceRect.XMax() + 1) / 2 * w, (deviceRect.YMax() + 1) / 2 * h);
}

} // namespace engine::render
