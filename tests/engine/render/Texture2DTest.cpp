/*
 * Checks that loading an image turns the file's top-first rows into bottom-first memory, and that
 * a failed load changes nothing. Png encodes the images in memory, so the tests need no files.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <stb_image_write.h>

#include "engine/render/Texture2D.h"

namespace engine {
namespace {

std::vector<std::uint8_t> Png(int w, int h, const std::vector<std::uint8_t>& rgba)
{
    std::vector<std::uint8_t> out;
    // The writer takes a plain function pointer, so the lambda cannot capture and the output
    // vector travels as the context pointer. Appending works however many pieces arrive. Rows are
    // w * 4 bytes apart, without padding.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* bytes = static_cast<std::uint8_t*>(data);
            static_cast<std::vector<std::uint8_t>*>(context)->insert(
                static_cast<std::vector<std::uint8_t>*>(context)->end(), bytes, bytes + size);
        },
        &out, w, h, 4, rgba.data(), w * 4);
    return out;
}

TEST(Texture2DTest, LoadImageSizesTheTextureAndKeepsRowsBottomUp)
{
    // 2 x 2, top row red, bottom row blue (as the file stores it: top first).
    std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    Texture2D texture(1, 1);
    ASSERT_TRUE(texture.LoadImage(Png(2, 2, rgba)));
    EXPECT_EQ(texture.Width(), 2);
    EXPECT_EQ(texture.Height(), 2);
    EXPECT_EQ(texture.Format(), TextureFormat::RGBA32);
    ASSERT_EQ(texture.Pixels().size(), 16u);
    // Byte 2 is the blue of the first pixel. A row is 2 pixels of 4 bytes, so byte 8 is the red of
    // the row above.
    EXPECT_EQ(texture.Pixels()[2], 255) << "the first row in memory is the bottom one: blue";
    EXPECT_EQ(texture.Pixels()[8], 255) << "then the top one: red";
}

TEST(Texture2DTest, DataThatIsNoImageLeavesTheTextureAsItWas)
{
    Texture2D texture(3, 2, TextureFormat::R8);
    // No data, bytes without an image signature, and a PNG signature that goes wrong after four
    // bytes.
    const std::vector<std::vector<std::uint8_t>> bad = {{}, {1, 2, 3, 4, 5, 6, 7}, {0x89, 'P', 'N', 'G', 0, 0}};
    for (const auto& data : bad) {
        EXPECT_FALSE(texture.LoadImage(data));
        EXPECT_EQ(texture.Width(), 3);
        EXPECT_EQ(texture.Height(), 2);
        EXPECT_EQ(texture.Pixels().size(), 6u);
    }
}

} // namespace
} // namespace engine
