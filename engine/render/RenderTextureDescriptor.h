#pragma once
// What a render target is made of: its size in pixels, colour format and depth bits. Two targets with
// equal descriptions are interchangeable, which is how reallocation decides.
#include "engine/render/Texture2D.h"

namespace engine::render {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp };

struct RenderTextureDescriptor {
    int width = 1;
    int height = 1;
    TextureFormat colorFormat = TextureFormat::RGBA32;
    int depthBufferBits = 0;

    bool operator==(const RenderTextureDescriptor&) const = default;
};

} // namespace engine::render
