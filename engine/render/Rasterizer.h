#pragma once
// The software rasteriser: fills a texture's pixels from a renderer's screen rectangle. A pixel is
// covered when its centre lies inside the rectangle; row 0 is the bottom row, as textures keep them.
// An R8 texture takes the colour's red channel.
#include <optional>

#include "engine/core/Math.h"
#include "engine/render/Matrix4x4.h"
#include "engine/render/Texture2D.h"

namespace engine::render {

class Rasterizer {
public:
    static void Clear(Texture2D& target, Color color);
    // `rect` is in the target's pixels.
    static void FillRect(Texture2D& target, const Rect& rect, Color color);

    // The bounds' rectangle in normalised device coordinates (-1 to 1) seen through `viewProjection`;
    // none when the box lies wholly behind the camera, before the near plane or beyond the far one.
    static std::optional<Rect> DeviceRect(const Bounds& bounds, const Matrix4x4& viewProjection);
    static Rect ToPixels(const Rect& deviceRect, int width, int height);
};

} // namespace engine::render
