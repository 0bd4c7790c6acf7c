/*
 * Keeps pixels in a byte vector sized width times height times bytes per pixel, which each way of
 * resizing sets up afresh. Image files go through the stb libraries: loading stores four channels
 * whatever the file had, and encoding writes the channels of the current format. Rows are flipped
 * in both directions.
 */
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include <stb_image.h>
#include <stb_image_write.h>

namespace engine {
namespace {

constexpr int kMaxSide = 16384;

// Out-of-range sides are pulled in rather than refused: 0 becomes 1 and 20000 becomes 16384, so a
// texture has at least one pixel.
int Side(int value) { return std::clamp(value, 1, kMaxSide); }

} // namespace

Texture2D::Texture2D(int width, int height, TextureFormat format, std::string name)
    : Object(std::move(name)), width_(Side(width)), height_(Side(height)), format_(format)
{
    pixels_.assign(static_cast<std::size_t>(width_) * height_ * BytesPerPixel(), 0);
}

void Texture2D::Reinitialize(int width, int height, TextureFormat format)
{
    width_ = Side(width);
    height_ = Side(height);
    format_ = format;
    // BytesPerPixel reads format_, so this must follow the assignments. A 4 by 2 texture takes 8
    // bytes as R8 and 32 as RGBA32.
    pixels_.assign(static_cast<std::size_t>(width_) * height_ * BytesPerPixel(), 0);
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> data)
{
    // The decoder takes the length as an int, so longer data is refused before the cast.
    if (data.empty() || data.size() > static_cast<std::size_t>(INT_MAX))
        return false;
    int w = 0, h = 0, channels = 0;
    const auto* bytes = reinterpret_cast<const stbi_uc*>(data.data());
    const int length = static_cast<int>(data.size());
    // Reading only the image's header turns away oversized images before memory is spent on their
    // pixels.
    if (!stbi_info_from_memory(bytes, length, &w, &h, &channels) || w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
        return false;
    // Rows come top-down from the decoder; textures keep them bottom-up.
    stbi_set_flip_vertically_on_load_thread(1);
    stbi_uc* decoded = stbi_load_from_memory(bytes, length, &w, &h, &channels, 4);
    if (decoded == nullptr)
        return false;
    width_ = w;
    height_ = h;
    format_ = TextureFormat::RGBA32;
    pixels_.assign(decoded, decoded + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(decoded);
    return true;
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const
{
    const auto stride = static_cast<std::size_t>(width_) * static_cast<std::size_t>(BytesPerPixel());
    std::vector<std::uint8_t> topDown(pixels_.size());
    // With a height of 3, output rows 0, 1 and 2 come from stored rows 2, 1 and 0.
    for (std::size_t row = 0; row < static_cast<std::size_t>(height_); ++row)
        std::memcpy(topDown.data() + row * stride,
            pixels_.data() + (static_cast<std::size_t>(height_) - 1 - row) * stride, stride);
    std::vector<std::uint8_t> out;
    // The lambda captures nothing so that it converts to the plain function pointer stb needs; the
    // output vector travels as the context.
    auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::uint8_t*>(data);
        auto* target = static_cast<std::vector<std::uint8_t>*>(context);
        target->insert(target->end(), bytes, bytes + size);
    };
    stbi_write_png_to_func(append, &out, width_, height_, BytesPerPixel(), topDown.data(), static_cast<int>(stride));
    return out;
}

} // namespace engine
