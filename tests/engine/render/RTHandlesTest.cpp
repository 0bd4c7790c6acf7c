/*
 * Checks the handles that own render textures and the pool that lends out command buffers. Copies
 * of a handle share one state, so releasing or replacing a handle is visible through the others.
 * Reallocation swaps in a new texture only when the request differs from what the handle has, and
 * the live count must stay balanced throughout. The last test covers the pool's own rules for
 * reuse and release.
 */
#include "engine/render/RTHandles.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/CommandBufferPool.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"

namespace engine::render {
namespace {

class RTHandlesTest : public ::testing::Test {
protected:
    RTHandlesTest() : engine_(gctest::TestEngineOptions(dir_.Path())) { }

    static RenderTextureDescriptor Describe(int w, int h, TextureFormat format = TextureFormat::R8)
    {
        return {w, h, format, 0};
    }

    // Declared before the engine, because members are built in this order and the engine's options
    // need the directory's path. It is also destroyed after the engine.
    gctest::TempDir dir_;
    Engine engine_;
};

TEST_F(RTHandlesTest, AHandleByNameHoldsNoTextureUntilReallocated)
{
    RTHandle handle = RTHandles::Alloc(RenderTargetIdentifier {"_Mask"}, "_Mask");
    EXPECT_EQ(handle.Name(), "_Mask");
    EXPECT_EQ(handle.NameId().name, "_Mask");
    EXPECT_EQ(handle.Texture(), nullptr);
    // A handle made from a name alone counts as live although it has no texture.
    EXPECT_EQ(RTHandles::LiveCount(), 1);

    // A copy refers to the same underlying handle, which is how the release below can be observed.
    RTHandle shared = handle;
    EXPECT_TRUE(RTHandles::ReAllocateIfNeeded(
        handle, Describe(4, 2), FilterMode::Bilinear, TextureWrapMode::Clamp, false, 1, 0, handle.Name()));
    EXPECT_TRUE(shared.IsReleased()) << "the replaced handle is released, for every copy";
    ASSERT_NE(handle.Texture(), nullptr);
    EXPECT_EQ(handle.Name(), "_Mask");
    EXPECT_EQ(handle.Texture()->GetName(), "_Mask");
    EXPECT_EQ(handle.Texture()->Width(), 4);
    EXPECT_EQ(handle.Texture()->Format(), TextureFormat::R8);
    // The count stays at one: the handle by name was released as the new one was allocated.
    EXPECT_EQ(RTHandles::LiveCount(), 1);
}

TEST_F(RTHandlesTest, ReallocationHappensOnlyWhenTheDescriptionOrSamplingChanges)
{
    struct Case {
        const char* name;
        RenderTextureDescriptor descriptor;
        FilterMode filter;
        bool reallocates;
    };
    // Each case after the first changes one property of the 4 by 2, R8, bilinear handle allocated
    // in the loop, so a failure points at that property.
    const Case cases[] = {
        {"same", Describe(4, 2), FilterMode::Bilinear, false},
        {"wider", Describe(5, 2), FilterMode::Bilinear, true},
        {"taller", Describe(4, 3), FilterMode::Bilinear, true},
        {"other format", Describe(4, 2, TextureFormat::RGBA32), FilterMode::Bilinear, true},
        {"depth bits", {4, 2, TextureFormat::R8, 24}, FilterMode::Bilinear, true},
        {"other filter", Describe(4, 2), FilterMode::Point, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RTHandle handle
            = RTHandles::Alloc(Describe(4, 2), FilterMode::Bilinear, TextureWrapMode::Clamp, false, 1, 0, "t");
        // Keeps the original for comparison, since ReAllocateIfNeeded may replace the handle
        // passed to it.
        const RTHandle before = handle;
        const int live = RTHandles::LiveCount();
        EXPECT_EQ(
            RTHandles::ReAllocateIfNeeded(handle, c.descriptor, c.filter, TextureWrapMode::Clamp, false, 1, 0, "t"),
            c.reallocates);
        EXPECT_EQ(handle == before, !c.reallocates);
        EXPECT_EQ(before.IsReleased(), c.reallocates);
        // Holds in both outcomes: the handle ends up with the requested description, whether kept
        // or replaced.
        EXPECT_EQ(handle.Descriptor(), c.descriptor);
        EXPECT_EQ(RTHandles::LiveCount(), live);
        RTHandles::Release(handle);
    }
    EXPECT_EQ(RTHandles::LiveCount(), 0);
}

TEST_F(RTHandlesTest, ReleaseIsIdempotentAndAReleasedHandleIsReallocated)
{
    RTHandle handle = RTHandles::Alloc(Describe(2, 2));
    RTHandles::Release(handle);
    RTHandles::Release(handle);
    // An empty handle is accepted too, and neither it nor the repeated release may push the count
    // below zero.
    RTHandles::Release(RTHandle {});
    EXPECT_EQ(RTHandles::LiveCount(), 0);
    EXPECT_TRUE(handle.IsReleased());
    EXPECT_EQ(handle.Texture(), nullptr);

    // The description equals the earlier one, so the new texture is due to the release alone.
    EXPECT_TRUE(RTHandles::ReAllocateIfNeeded(handle, Describe(2, 2)));
    EXPECT_NE(handle.Texture(), nullptr);
    EXPECT_EQ(RTHandles::LiveCount(), 1);

    RTHandle none;
    EXPECT_TRUE(RTHandles::ReAllocateIfNeeded(none, Describe(1, 1)));
    // The reallocated handle and the one that began empty are both live.
    EXPECT_EQ(RTHandles::LiveCount(), 2);
}

TEST_F(RTHandlesTest, APooledCommandBufferIsReusedClearedAndReturnedOnce)
{
    CommandBuffer& first = CommandBufferPool::Get("a");
    // Records a command so that the emptiness checked later proves the buffer was cleared.
    first.ClearRenderTarget(ClearFlag::All, Color::Red());
    EXPECT_EQ(CommandBufferPool::CountActive(), 1);
    CommandBufferPool::Release(first);
    CommandBufferPool::Release(first);
    CommandBuffer stranger;
    // This buffer did not come from the pool, so releasing it must neither change the active count
    // nor add it to the pool.
    CommandBufferPool::Release(stranger);
    EXPECT_EQ(CommandBufferPool::CountActive(), 0);

    CommandBuffer& again = CommandBufferPool::Get("b");
    EXPECT_EQ(&again, &first);
    EXPECT_EQ(again.Name(), "b");
    EXPECT_TRUE(again.Commands().empty());
    CommandBuffer& second = CommandBufferPool::Get("c");
    // Had the double release stored the first buffer twice, this request would get the same one
    // while it is still in use.
    EXPECT_NE(&second, &again);
    EXPECT_EQ(CommandBufferPool::CountAll(), 2);
}

} // namespace
} // namespace engine::render
