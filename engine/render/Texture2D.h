#pragma once
// A texture held in memory: its size, pixel format and bytes, rows bottom-up as render targets
// write them. LoadImage decodes PNG, JPEG and the other common image files and resizes the texture
// to the image; a file that does not decode leaves the texture as it was.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

enum class TextureFormat { RGBA32, R8 };

class Texture2D : public Object {
public:
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, std::string name = {});

    int Width() const { return width_; }
    int Height() const { return height_; }
    TextureFormat Format() const { return format_; }
    int BytesPerPixel() const { return format_ == TextureFormat::R8 ? 1 : 4; }
    std::vector<std::uint8_t>& Pixels() { return pixels_; }
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }

    // Sizes and formats anew; the pixels become zero.
    void Reinitialize(int width, int height, TextureFormat format);
    // False (texture unchanged) for data that is no image, or an image above 16384 pixels a side.
    bool LoadImage(std::span<const std::uint8_t> data);
    // The pixels as a PNG file (grey for R8, RGBA otherwise), top row first as image files keep them.
    std::vector<std::uint8_t> EncodeToPNG() const;

private:
    int width_;
    int height_;
    TextureFormat format_;
    std::vector<std::uint8_t> pixels_;
};

} // namespace engine
