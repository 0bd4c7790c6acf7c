/*
 * Checks a renderer feature that draws map renderers into the camera's target and mask renderers
 * into a single-channel texture published under a global name. The scene tests install the feature
 * in a renderer, add coloured rectangles, run a frame, then read back pixels, profiler samples and
 * handle counts. The published texture, the samples and the live handle count are global state, so
 * several tests take a count first and compare against it later. Other tests drive the feature or
 * its passes directly, without a frame, to pin down creation, disposal and failure.
 */
#include "ScriptsGameCore/Rendering/MapRendererFeature.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/CommandBufferPool.h"
#include "engine/render/GlobalTextures.h"
#include "engine/render/RTHandles.h"
#include "engine/render/RenderError.h"
#include "engine/render/RenderProfiler.h"
#include "engine/render/ScriptableRenderer.h"
#include "tests/engine/render/RenderScene.h"

using namespace engine::render;

namespace {

// Layer indices, not masks: MapAndMaskLayers shifts them into the bit masks the settings expect,
// so 8 becomes 256 and 9 becomes 512.
constexpr int kMapLayer = 8;
constexpr int kMaskLayer = 9;

// The scene the tests draw is 8 by 4 pixels with the origin in the middle, so a rectangle {x, y,
// width, height} starts at pixel (x + 4, y + 2), counted from the bottom left. For example {-1,
// -1, 2, 2} covers columns 3 and 4 of rows 1 and 2.
class MapRendererFeatureTest : public ::testing::Test, public gctest::RenderScene {
protected:
    // A renderer with one map feature, configured by `configure` before its creation.
    MapRendererFeature& Install(void (*configure)(MapRendererFeature::MaskSettings&) = nullptr)
    {
        auto renderer = std::make_unique<ScriptableRenderer>();
        auto feature = std::make_unique<MapRendererFeature>();
        if (configure != nullptr)
            configure(feature->settings);
        // The renderer takes ownership, so the returned reference is valid only while that
        // renderer holds the feature. Installing another renderer or setting none ends its life.
        auto& added = static_cast<MapRendererFeature&>(renderer->AddRendererFeature(std::move(feature)));
        Pipeline().SetRenderer(std::move(renderer));
        return added;
    }
    static void MapAndMaskLayers(MapRendererFeature::MaskSettings& settings)
    {
        settings.mapLayerMask = 1 << kMapLayer;
        settings.maskLayerMask = 1 << kMaskLayer;
    }
    // Looks the texture up by its global name on each call, so it shows what shaders would see and
    // gives null once nothing is published. The pointer is not owned.
    const engine::Texture2D* Mask() { return GlobalTextures::FindTexture("_MapMaskTexture"); }
    // Keeps the order of the samples, which lets a test check the order in which the passes ran as
    // well as their names.
    std::vector<std::string> SampleNames()
    {
        std::vector<std::string> names;
        for (const auto& sample : RenderProfiler::Samples())
            names.push_back(sample.name);
        return names;
    }
};

TEST_F(MapRendererFeatureTest, DefaultSettings)
{
    // A feature built on its own has not been created yet, so it has settings but neither a pass
    // nor a mask handle.
    MapRendererFeature feature;
    EXPECT_EQ(feature.settings.renderPassEvent, RenderPassEvent::BeforeRendering);
    EXPECT_EQ(static_cast<int>(feature.settings.renderPassEvent), 0);
    EXPECT_EQ(feature.settings.mapLayerMask, 0);
    EXPECT_EQ(feature.settings.maskLayerMask, 0);
    EXPECT_EQ(feature.settings.targetTextureName, "_MapMaskTexture");
    EXPECT_EQ(feature.MapPass(), nullptr);
    EXPECT_FALSE(feature.MaskTextureHandle());
}

// Each renderer that must be left out covers pixels of its own, so a filter that lets it through
// changes a known column. The mask starts at 255 and black mask renderers bring it down to 0.
TEST_F(MapRendererFeatureTest, TheMaskHoldsZeroWhereMaskRenderersDrewAndOneElsewhere)
{
    Install(MapAndMaskLayers);
    using Setup = gctest::RendererSetup;
    const engine::Color black = engine::Color::Black();
    // Covers columns 0 and 1 of rows 0 and 1, the zeros at the start of the first two expected
    // rows.
    Add(Setup {"mask", {-4, -2, 2, 2}, kMaskLayer, {"MapMask2D"}, 3000, black});
    // Covers columns 6 and 7 of row 3. It carries both shader tags, has the highest rendering
    // layer bit set and uses queue 2501, and it must still be drawn by the mask pass.
    Add(Setup {
        "mask on top, last rendering layer", {2, 1, 2, 1}, kMaskLayer, {"Map2D", "MapMask2D"}, 2501, black, 1u << 31});
    Add(Setup {"map", {-1, -1, 2, 2}, kMapLayer, {"Map2D"}, 3000, engine::Color::Red()});
    // Right layer but wrong shader tag for the mask pass: column 4 would turn to 0 if the pass
    // filtered by layer alone.
    Add(Setup {"map shader on the mask layer", {0, -2, 1, 4}, kMaskLayer, {"Map2D"}, 3000, black});
    Add(Setup {"mask shader on the map layer", {1, -2, 1, 4}, kMapLayer, {"MapMask2D"}, 3000, black});
    // Right layer and tag, but queue 2000 keeps it out of the mask, so column 2 stays at 255.
    Add(Setup {"opaque mask", {-2, -2, 1, 4}, kMaskLayer, {"MapMask2D"}, 2000, black});
    Add(Setup {"other layer", {3, -2, 1, 1}, 0, {"MapMask2D"}, 3000, black});
    Frame();

    ASSERT_NE(Mask(), nullptr);
    EXPECT_EQ(Mask()->Format(), engine::TextureFormat::R8);
    // Bottom row first, 8 pixels a row.
    const std::vector<std::uint8_t> expected = {
        0, 0, 255, 255, 255, 255, 255, 255, //
        0, 0, 255, 255, 255, 255, 255, 255, //
        255, 255, 255, 255, 255, 255, 255, 255, //
        255, 255, 255, 255, 255, 255, 0, 0, //
    };
    EXPECT_EQ(Mask()->Pixels(), expected);
    EXPECT_EQ(SampleNames(), (std::vector<std::string> {"Map Pass", "Map Mask Pass"}))
        << "the map pass runs first, and each pass shows under its tag";
    // One map renderer passes the layer and tag filters of the first pass, and two mask renderers
    // pass those of the second. The other four count for neither.
    EXPECT_EQ(RenderProfiler::Samples()[0].drawnRenderers, 1);
    EXPECT_EQ(RenderProfiler::Samples()[1].drawnRenderers, 2);

    // The map pass drew into the camera's own target: the map renderer in red, nothing of the mask.
    const auto& colour = Pipeline().LastTarget(*camera).Texture()->Pixels();
    // The camera target holds four bytes a pixel with red first, so pixel (3, 1) starts at byte (1
    // * 8 + 3) * 4 = 44.
    auto red = [&](int x, int y) { return colour[static_cast<std::size_t>((y * 8 + x) * 4)]; };
    EXPECT_EQ(red(3, 1), 255);
    EXPECT_EQ(red(4, 2), 255);
    EXPECT_EQ(red(0, 0), 48) << "background";
    EXPECT_EQ(red(5, 1), 48) << "the mask shader's renderer on the map layer is not drawn by the map pass";

    const std::vector<std::uint8_t> png = Mask()->EncodeToPNG();
    const auto path = dir_.Path() / "map_mask.png";
    // The stream is a temporary that closes at the end of this statement, so the bytes are on file
    // before the next line opens it for reading.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> read {std::istreambuf_iterator<char>(in), {}};
    // Starts at 1 by 1 so that the size checks below prove that loading the image resized it.
    engine::Texture2D decoded(1, 1);
    ASSERT_TRUE(decoded.LoadImage(read));
    ASSERT_EQ(decoded.Width(), 8);
    ASSERT_EQ(decoded.Height(), 4);
    // The mask has one byte a pixel but the decoded image has four, hence the step of 4 on one
    // side only.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(decoded.Pixels()[i * 4], expected[i]) << "pixel " << i << " as written to the file";
}

// Both layer masks default to 0, which selects no layer, not even layer 0 where the map renderer
// sits. The passes still run, so the global texture exists and reads 255 in all 8 * 4 = 32 pixels.
TEST_F(MapRendererFeatureTest, WithTheDefaultSettingsBothPassesRunDrawNothingAndPublishAClearedMask)
{
    Install();
    Add({"mask", {-4, -2, 8, 4}, kMaskLayer, {"MapMask2D"}});
    Add({"map", {-4, -2, 8, 4}, 0, {"Map2D"}, 3000, engine::Color::Red()});
    Frame();
    EXPECT_EQ(SampleNames(), (std::vector<std::string> {"Map Pass", "Map Mask Pass"}));
    EXPECT_EQ(RenderProfiler::Samples()[0].drawnRenderers, 0);
    EXPECT_EQ(RenderProfiler::Samples()[1].drawnRenderers, 0);
    ASSERT_NE(Mask(), nullptr);
    EXPECT_EQ(Mask()->Pixels(), std::vector<std::uint8_t>(32, 255));
    EXPECT_EQ(Pipeline().LastTarget(*camera).Texture()->Pixels()[0], 48);
}

TEST_F(MapRendererFeatureTest, TheMaskIsClearedToOneEveryFrame)
{
    Install(MapAndMaskLayers);
    auto mask = Add({"mask", {-4, -2, 8, 4}, kMaskLayer, {"MapMask2D"}});
    Frame();
    EXPECT_EQ(Mask()->Pixels(), std::vector<std::uint8_t>(32, 0));
    // The mask texture is kept between frames, so without a clear the zeros of the first frame
    // would still be there after the second.
    mask->SetEnabled(false);
    Frame();
    EXPECT_EQ(Mask()->Pixels(), std::vector<std::uint8_t>(32, 255));
}

TEST_F(MapRendererFeatureTest, ARenamedTargetKeepsTheGlobalTextureName)
{
    // The name is set before the feature is created. It names the handle and its texture, while
    // the global name that shaders read stays fixed.
    MapRendererFeature& feature
        = Install([](MapRendererFeature::MaskSettings& settings) { settings.targetTextureName = "_WorldMask"; });
    EXPECT_EQ(feature.MaskTextureHandle().Name(), "_WorldMask");
    Frame();
    const RTHandle& mask = feature.MaskPass()->MaskTextureHandle();
    EXPECT_EQ(mask.Name(), "_WorldMask");
    ASSERT_NE(mask.Texture(), nullptr);
    EXPECT_EQ(mask.Texture()->GetName(), "_WorldMask");
    EXPECT_EQ(GlobalTextures::Find("_MapMaskTexture"), mask);
    EXPECT_FALSE(GlobalTextures::Find("_WorldMask"));
}

TEST_F(MapRendererFeatureTest, TheMaskFollowsTheCameraSizeAndIsKeptWhileItStays)
{
    MapRendererFeature& feature = Install(MapAndMaskLayers);
    Frame();
    const engine::Texture2D* first = Mask();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Width(), 8);
    EXPECT_EQ(first->Height(), 4);
    // A copy, so the comparison after the next frame sets the old handle against the one the pass
    // holds by then.
    const RTHandle firstHandle = feature.MaskPass()->MaskTextureHandle();
    const int live = RTHandles::LiveCount();
    Frame();
    EXPECT_EQ(feature.MaskPass()->MaskTextureHandle(), firstHandle) << "an unchanged size keeps the same mask";
    EXPECT_FALSE(firstHandle.IsReleased());

    struct Case {
        int width, height;
    };
    // The second 3 by 5 entry repeats a size, so the loop covers both a changed and an unchanged
    // window. The odd width also shows that rows carry no padding: 3 * 5 gives exactly 15 bytes.
    for (Case size : {Case {16, 8}, Case {3, 5}, Case {3, 5}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        engine::screen::Screen::ResizeWindow(size.width, size.height);
        Frame();
        ASSERT_NE(Mask(), nullptr);
        EXPECT_EQ(Mask()->Width(), size.width);
        EXPECT_EQ(Mask()->Height(), size.height);
        EXPECT_EQ(Mask()->Pixels(), std::vector<std::uint8_t>(static_cast<std::size_t>(size.width * size.height), 255));
        EXPECT_EQ(feature.MaskPass()->MaskTextureHandle().Descriptor().depthBufferBits, 0);
        EXPECT_EQ(feature.MaskPass()->MaskTextureHandle().Filter(), FilterMode::Bilinear);
        EXPECT_EQ(feature.MaskPass()->MaskTextureHandle().Wrap(), TextureWrapMode::Clamp);
        EXPECT_EQ(RTHandles::LiveCount(), live) << "each replaced mask was released";
    }
}

TEST_F(MapRendererFeatureTest, CreateAndDisposeCyclesKeepTheLiveHandleCountConstant)
{
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas capture nothing and get the fixture and the
        // feature as arguments.
        void (*cycle)(MapRendererFeatureTest&, MapRendererFeature&);
    };
    const Case cases[] = {
        {"re-created by its renderer",
            [](MapRendererFeatureTest& t, MapRendererFeature&) { t.Pipeline().Renderer()->RecreateFeatures(); }},
        {"created again directly", [](MapRendererFeatureTest&, MapRendererFeature& f) { f.Create(); }},
        {"disposed, then created",
            [](MapRendererFeatureTest&, MapRendererFeature& f) {
                f.Dispose();
                f.Create();
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapRendererFeature& feature = Install(MapAndMaskLayers);
        Frame();
        // Counted after a first frame, when the camera targets and the mask exist, so that later
        // frames have nothing new to add.
        const int live = RTHandles::LiveCount();
        // Four rounds make a handle lost in each cycle add up, and each round must also publish a
        // mask again.
        for (int round = 0; round < 4; ++round) {
            c.cycle(*this, feature);
            Frame();
            EXPECT_EQ(RTHandles::LiveCount(), live);
            ASSERT_NE(Mask(), nullptr);
        }
    }
    Pipeline().SetRenderer(nullptr);
    EXPECT_EQ(RTHandles::LiveCount(), 0) << "a renderer let go disposes its features and camera targets";
}

TEST_F(MapRendererFeatureTest, ADisposedFeatureAddsNoPassesUntilCreatedAgain)
{
    MapRendererFeature& feature = Install(MapAndMaskLayers);
    Frame();
    const int live = RTHandles::LiveCount();
    feature.Dispose();
    EXPECT_FALSE(feature.MaskTextureHandle());
    EXPECT_EQ(RTHandles::LiveCount(), live - 1) << "the mask the pass reallocated is released too";
    EXPECT_EQ(Mask(), nullptr) << "the published mask is gone with it";
    Frame();
    EXPECT_TRUE(SampleNames().empty());
    // A second disposal must change nothing: the count stays one below the live figure and does
    // not drop again.
    feature.Dispose();
    EXPECT_EQ(RTHandles::LiveCount(), live - 1);

    feature.Create();
    Frame();
    EXPECT_EQ(SampleNames(), (std::vector<std::string> {"Map Pass", "Map Mask Pass"}));
    EXPECT_EQ(RTHandles::LiveCount(), live);
}

TEST_F(MapRendererFeatureTest, ADrawingFailureClosesTheScopeSkipsTheRestAndReturnsTheBuffer)
{
    const RTHandle mask = RTHandles::Alloc(RenderTextureDescriptor {2, 2, engine::TextureFormat::R8, 0});
    // A layer mask of -1 has all bits set, so no layer is filtered out. The passes are built by
    // hand to call Execute outside a renderer.
    MapRenderPass mapPass(RenderPassEvent::BeforeRendering, -1);
    MapMaskRenderPass maskPass(RenderPassEvent::BeforeRendering, -1, mask);
    struct Case {
        const char* name;
        ScriptableRenderPass* pass;
    };
    for (const Case& c : {Case {"map pass", &mapPass}, Case {"mask pass", &maskPass}}) {
        SCOPED_TRACE(c.name);
        // Samples outlive a case, so without this the second case would find two of them and fail
        // the size check.
        RenderProfiler::Clear();
        ScriptableRenderContext context;
        // A target known only by name has no texture to draw into.
        context.SetRenderTarget(RTHandles::Alloc(RenderTargetIdentifier {"_Unallocated"}, "_Unallocated"));
        RenderingData data;
        EXPECT_THROW(c.pass->Execute(context, data), RenderError);
        ASSERT_EQ(RenderProfiler::Samples().size(), 1u);
        EXPECT_TRUE(RenderProfiler::Samples()[0].closed);
        EXPECT_FALSE(GlobalTextures::Find("_MapMaskTexture")) << "nothing is published after a failed draw";
        EXPECT_EQ(CommandBufferPool::CountActive(), 0);
    }
}

TEST_F(MapRendererFeatureTest, AFeatureDestroyedWithoutDisposalReleasesItsHandles)
{
    // The count is taken relative to whatever is already live. Create alone adds one handle,
    // before any frame has run, and leaving the inner scope must give it back without a call to
    // Dispose.
    const int before = RTHandles::LiveCount();
    {
        MapRendererFeature feature;
        feature.Create();
        EXPECT_EQ(RTHandles::LiveCount(), before + 1);
    }
    EXPECT_EQ(RTHandles::LiveCount(), before);
}

} // namespace
