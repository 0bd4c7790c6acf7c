/*
 * Checks how rectangles and colours become bytes, and how boxes in the world become rectangles in
 * device space. The fill cases draw white into a one-channel texture of 4 x 2 and compare its
 * whole pixel array, so a stray pixel fails as surely as a missing one.
 */
#include "engine/render/Rasterizer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace engine::render {
namespace {

std::vector<std::uint8_t> Filled(Rect rect)
{
    Texture2D texture(4, 2, TextureFormat::R8);
    Rasterizer::FillRect(texture, rect, Color::White());
    return texture.Pixels();
}

TEST(RasterizerTest, APixelIsCoveredWhenItsCentreLiesInsideTheRectangle)
{
    struct Case {
        const char* name;
        Rect rect;
        std::vector<std::uint8_t> pixels; // bottom row first
    };
    // Rectangles are x, y, width, height. Centres lie at 0.5, 1.5 and so on: a span from 0.6 to
    // 1.4 touches two columns but holds no centre, while 0.4 to 0.6 holds the one at 0.5 and fills
    // column 0 in both rows.
    const Case cases[] = {
        {"whole", {0, 0, 4, 2}, {255, 255, 255, 255, 255, 255, 255, 255}},
        {"bottom-left pixel", {0, 0, 1, 1}, {255, 0, 0, 0, 0, 0, 0, 0}},
        {"top row", {0, 1, 4, 1}, {0, 0, 0, 0, 255, 255, 255, 255}},
        {"short of a centre", {0.6f, 0, 0.8f, 2}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"across a centre", {0.4f, 0, 0.2f, 2}, {255, 0, 0, 0, 255, 0, 0, 0}},
        {"beyond every edge", {-10, -10, 30, 30}, {255, 255, 255, 255, 255, 255, 255, 255}},
        {"wholly outside", {5, 0, 2, 2}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"negative size", {3, 2, -2, -2}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"not a number", {NAN, 0, 2, 2}, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Filled(c.rect), c.pixels);
    }
}

TEST(RasterizerTest, RgbaTargetsTakeEveryChannelAndR8OnlyRed)
{
    Texture2D rgba(1, 1);
    Rasterizer::Clear(rgba, {1, 0.5f, 0, 0.2f});
    // Channels are scaled by 255 and rounded: 0.5 gives 127.5 and so 128, 0.2 gives 51.
    EXPECT_EQ(rgba.Pixels(), (std::vector<std::uint8_t> {255, 128, 0, 51}));
    Texture2D r8(1, 1, TextureFormat::R8);
    Rasterizer::Clear(r8, {0.5f, 1, 1, 1});
    EXPECT_EQ(r8.Pixels(), (std::vector<std::uint8_t> {128}));
}

TEST(RasterizerTest, DeviceRectIsNoneBehindTheCameraOrOutsideTheClipPlanes)
{
    const Matrix4x4 projection = Matrix4x4::Ortho(-4, 4, -2, 2, 1, 100);
    const Matrix4x4 view = Matrix4x4::WorldToCamera({0, 0, -10}, Quaternion::Identity());
    const Matrix4x4 viewProjection = projection * view;
    // The box is a centre and half sizes: x from -4 to 0, y from -1 to 1. Divided by the view's
    // half sizes 4 and 2, that is -1 to 0 and -0.5 to 0.5.
    auto inside = Rasterizer::DeviceRect({{-2, 0, 0}, {2, 1, 0}}, viewProjection);
    ASSERT_TRUE(inside);
    EXPECT_EQ(*inside, Rect::MinMaxRect(-1, -0.5f, 0, 0.5f));
    // Device -1 to 1 spans the target, so y = -0.5 and 0.5 land on 1 and 3 of 4 pixels.
    EXPECT_EQ(Rasterizer::ToPixels(*inside, 8, 4), Rect::MinMaxRect(0, 1, 4, 3));
    EXPECT_FALSE(Rasterizer::DeviceRect({{0, 0, -20}, {1, 1, 0}}, viewProjection)) << "behind the camera";
    EXPECT_FALSE(Rasterizer::DeviceRect({{0, 0, 200}, {1, 1, 0}}, viewProjection)) << "beyond the far plane";

    const Matrix4x4 perspective = Matrix4x4::Perspective(90, 1, 1, 100) * view;
    auto seen = Rasterizer::DeviceRect({{0, 0, 0}, {5, 5, 0}}, perspective);
    ASSERT_TRUE(seen);
    EXPECT_EQ(*seen, Rect::MinMaxRect(-0.5f, -0.5f, 0.5f, 0.5f)) << "half the view at a distance of 10";
    EXPECT_FALSE(Rasterizer::DeviceRect({{0, 0, -15}, {1, 1, 1}}, perspective));
}

} // namespace
} // namespace engine::render
