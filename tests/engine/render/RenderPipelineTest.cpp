/*
 * Drives the render pipeline through whole frames and checks what its passes saw, drew and left
 * behind. A test installs a renderer with a feature that holds passes written as lambdas, places
 * objects in the scene, calls Frame, and then reads the vectors the lambdas filled, the pixels of
 * the camera's target or the count of live targets. No pass runs before Frame, so passes and
 * objects have to be in place first. The lambdas write to locals of the test by reference, and
 * those must outlive the last Frame.
 */
#include "engine/render/RenderPipeline.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/camera/AdditionalCameraData.h"
#include "engine/render/CommandBufferPool.h"
#include "engine/render/GlobalTextures.h"
#include "engine/render/ProfilingScope.h"
#include "engine/render/RTHandles.h"
#include "engine/render/RenderProfiler.h"
#include "engine/render/ScriptableRenderer.h"
#include "tests/engine/render/RenderScene.h"
#include "tests/support/LogRecorder.h"

namespace engine::render {
namespace {

// A pass whose work is a function, so each test says what it does.
class LambdaPass : public ScriptableRenderPass {
public:
    LambdaPass(RenderPassEvent point, std::function<void(ScriptableRenderContext&, RenderingData&)> execute)
        : execute_(std::move(execute))
    {
        renderPassEvent = point;
    }
    void Execute(ScriptableRenderContext& context, RenderingData& data) override { execute_(context, data); }

private:
    std::function<void(ScriptableRenderContext&, RenderingData&)> execute_;
};

// Enqueues its passes for every camera.
class ListFeature : public ScriptableRendererFeature {
public:
    // Counted to show that installing the feature and drawing a frame set it up once.
    void Create() override { ++created; }
    // The renderer is handed a reference while `passes` keeps the ownership, so a pass has to stay
    // in the vector as long as a frame may run it.
    void AddRenderPasses(ScriptableRenderer& renderer, RenderingData&) override
    {
        for (auto& pass : passes)
            renderer.EnqueuePass(*pass);
    }
    std::vector<std::unique_ptr<ScriptableRenderPass>> passes;
    int created = 0;
};

// The scene is a base class, so a new engine and camera are built for each test and their members
// are used here without a prefix.
class RenderPipelineTest : public ::testing::Test, public gctest::RenderScene {
protected:
    ListFeature& Install()
    {
        // Moving the unique_ptr hands the renderer over without relocating it, so the feature
        // reference taken before the move still serves to add passes after it.
        auto renderer = std::make_unique<ScriptableRenderer>();
        ListFeature& feature = renderer->AddRendererFeature<ListFeature>();
        Pipeline().SetRenderer(std::move(renderer));
        return feature;
    }
    // A pass that draws the tag "Draw" with `filtering` and keeps what it drew.
    void AddDrawPass(ListFeature& feature, FilteringSettings filtering, std::vector<DrawRecord>& out)
    {
        // `filtering` is copied into the pass, while `out` is held by reference and gets one
        // record per run of the pass, that is, one per camera and frame.
        feature.passes.push_back(std::make_unique<LambdaPass>(RenderPassEvent::AfterRenderingOpaques,
            [filtering, &out](ScriptableRenderContext& context, RenderingData& data) {
                DrawingSettings drawing;
                drawing.shaderPassNames = {{"Draw"}};
                context.DrawRenderers(data.cullResults, drawing, filtering);
                // Draws() lists what the context has drawn so far, and the call just made is at
                // its end.
                out.push_back(context.Draws().back());
            }));
    }
    // The texture pointer is dereferenced unchecked, so call this only after a Frame has drawn the
    // camera.
    const Texture2D& CameraPixels() { return *Pipeline().LastTarget(*camera).Texture(); }
};

TEST_F(RenderPipelineTest, PassesRunByInjectionPointAndInEnqueueOrderWithinOne)
{
    ListFeature& feature = Install();
    std::vector<std::string> ran;
    auto add = [&](RenderPassEvent point, std::string name) {
        feature.passes.push_back(std::make_unique<LambdaPass>(
            point, [&ran, name](ScriptableRenderContext&, RenderingData&) { ran.push_back(name); }));
    };
    // The last point is enqueued first and a pass of another point splits the three that share
    // one, so plain enqueue order would fail. The numbers 1 to 3 must come out in the order they
    // were added.
    add(RenderPassEvent::AfterRendering, "last");
    add(RenderPassEvent::BeforeRenderingTransparents, "transparent 1");
    add(RenderPassEvent::BeforeRendering, "first");
    add(RenderPassEvent::BeforeRenderingTransparents, "transparent 2");
    add(RenderPassEvent::BeforeRenderingTransparents, "transparent 3");
    Frame();
    EXPECT_EQ(ran, (std::vector<std::string> {"first", "transparent 1", "transparent 2", "transparent 3", "last"}));
    EXPECT_EQ(feature.created, 1);
}

TEST_F(RenderPipelineTest, DrawRenderersFiltersByQueueLayerRenderingLayerAndPassTag)
{
    ListFeature& feature = Install();
    FilteringSettings filtering;
    filtering.renderQueueRange = RenderQueueRange::Transparent();
    // Only layer 3 passes. The mask below asks for a shared bit: 0b0010 and 0b0100 overlap 0b0110,
    // while 0b1001 does not.
    filtering.layerMask = 1 << 3;
    filtering.renderingLayerMask = 0b0110;
    std::vector<DrawRecord> draws;
    AddDrawPass(feature, filtering, draws);

    struct Case {
        gctest::RendererSetup setup;
        bool drawn;
    };
    // The fields are name, world rectangle, layer, tags, queue, colour and rendering layer mask. A
    // rejected case breaks one condition alone, so a failure points at one filter. Queue 2501 is
    // taken while 2500 and 5001 are not, which pins the lower end of the range exactly.
    const Case cases[] = {
        {{"taken", {-4, -2, 1, 1}, 3, {"Draw"}, 3000, Color::Red(), 0b0010}, true},
        {{"other tag too", {-3, -2, 1, 1}, 3, {"Other", "Draw"}, 2501, Color::Red(), 0b0100}, true},
        {{"opaque queue", {-2, -2, 1, 1}, 3, {"Draw"}, 2500, Color::Red(), 0b0010}, false},
        {{"queue above range", {-2, -2, 1, 1}, 3, {"Draw"}, 5001, Color::Red(), 0b0010}, false},
        {{"other layer", {-1, -2, 1, 1}, 4, {"Draw"}, 3000, Color::Red(), 0b0010}, false},
        {{"other rendering layer", {0, -2, 1, 1}, 3, {"Draw"}, 3000, Color::Red(), 0b1001}, false},
        {{"no such pass", {1, -2, 1, 1}, 3, {"Other"}, 3000, Color::Red(), 0b0010}, false},
        {{"outside the view", {10, 10, 1, 1}, 3, {"Draw"}, 3000, Color::Red(), 0b0010}, false},
    };
    // Kept in the order of `cases`, so one index finds both a case and its renderer in the loop
    // below.
    std::vector<Ref<Renderer>> renderers;
    for (const Case& c : cases)
        renderers.push_back(Add(c.setup));
    auto noMaterial = Add({"no material", {-4, 1, 1, 1}, 3, {"Draw"}});
    noMaterial->SetMaterial(nullptr);
    Frame();

    ASSERT_EQ(draws.size(), 1u);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].setup.name);
        const bool drawn
            = std::find(draws[0].renderers.begin(), draws[0].renderers.end(), renderers[i]) != draws[0].renderers.end();
        EXPECT_EQ(drawn, cases[i].drawn);
    }
    EXPECT_EQ(draws[0].renderers.size(), 2u);
    // The drawn ones fill their pixels in the camera target; the bottom row starts with them.
    const auto& pixels = CameraPixels().Pixels();
    // Pixels take four bytes, red first: index 0 is the pixel at world x = -4, index 4 the one at
    // x = -3.
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[4], 255);
    // Index 8 is the pixel at world x = -2, where the two renderers with a queue outside the range
    // stand; if drawn, their red would give 255. The background's 0.19 comes to 48.95, which the
    // cast cuts to 48.
    EXPECT_EQ(pixels[8], static_cast<std::uint8_t>(0.19f * 255 + 0.5f)) << "background elsewhere";
}

TEST_F(RenderPipelineTest, CullingSkipsDisabledRenderersAndLayersOutsideTheCameraMask)
{
    ListFeature& feature = Install();
    std::vector<DrawRecord> draws;
    // The filter keeps its defaults, and tag and queue are the same for the four renderers. What
    // is absent from the record was therefore removed by culling and not by the filter.
    AddDrawPass(feature, FilteringSettings {}, draws);
    auto shown = Add({"shown", {-4, -2, 1, 1}, 1, {"Draw"}});
    auto disabled = Add({"disabled", {-3, -2, 1, 1}, 1, {"Draw"}});
    disabled->SetEnabled(false);
    auto culled = Add({"culled", {-2, -2, 1, 1}, 2, {"Draw"}});
    auto inactive = Add({"inactive", {-1, -2, 1, 1}, 1, {"Draw"}});
    inactive->GetGameObject()->SetActive(false);
    camera->SetCullingMask(1 << 1);
    Frame();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].renderers, (std::vector<Ref<Renderer>> {shown}));
}

TEST_F(RenderPipelineTest, OverlaysDrawOverTheirBaseTargetAndAreNotDrawnAlone)
{
    ListFeature& feature = Install();
    std::vector<std::string> drawnBy;
    // The pass draws just the layers its current camera sees and notes which camera that was:
    // layer 1 for the base, layer 2 for an overlay.
    feature.passes.push_back(std::make_unique<LambdaPass>(
        RenderPassEvent::AfterRendering, [&](ScriptableRenderContext& context, RenderingData& data) {
            drawnBy.push_back(data.cameraData.camera->GetGameObject()->GetName()
                + (data.cameraData.isOverlay ? " overlay" : " base"));
            DrawingSettings drawing;
            drawing.shaderPassNames = {{"Draw"}};
            FilteringSettings filtering;
            filtering.layerMask = data.cameraData.camera->CullingMask();
            context.DrawRenderers(data.cullResults, drawing, filtering);
        }));
    camera->SetCullingMask(1 << 1);
    camera->GetGameObject()->AddComponent<camera::AdditionalCameraData>();
    // Overlays get the base camera's position and size, so a world unit falls on the same pixel
    // for both.
    auto makeOverlay = [](const char* name) {
        auto overlay = GameObject::Create(name)->AddComponent<camera::Camera>();
        overlay->SetOrthographic(true);
        overlay->SetOrthographicSize(2);
        overlay->SetCullingMask(1 << 2);
        overlay->GetTransform().SetPosition({0, 0, -10});
        overlay->GetGameObject()->AddComponent<camera::AdditionalCameraData>()->SetRenderType(
            camera::CameraRenderType::Overlay);
        return overlay;
    };
    auto ui = makeOverlay("ui");
    auto gone = makeOverlay("gone");
    makeOverlay("unstacked");
    // `gone` is destroyed after it enters the stack, so the frame meets a dead reference there and
    // has to skip it. `unstacked` is an overlay in no stack and must not be drawn at all.
    camera->GetAdditionalCameraData()->CameraStack() = {gone, ui};
    Add({"world", {-4, -2, 2, 4}, 1, {"Draw"}, 3000, Color::Red()});
    Add({"button", {2, -2, 2, 4}, 2, {"Draw"}, 3000, Color::Blue()});
    Object::DestroyImmediate(gone->GetGameObject().Get());
    Frame();

    EXPECT_EQ(drawnBy, (std::vector<std::string> {"camera base", "ui overlay"}));
    const auto& pixels = CameraPixels().Pixels();
    EXPECT_EQ(pixels[0], 255) << "the base camera's drawing survives the overlay";
    // This is the blue byte of pixel 7 in the bottom row: the button spans world x from 2 to 4,
    // which is columns 6 and 7.
    EXPECT_EQ(pixels[7 * 4 + 2], 255) << "the overlay drew on top";
}

TEST_F(RenderPipelineTest, AThrowingPassIsLoggedClosesItsScopeAndTheNextCameraIsDrawn)
{
    ListFeature& feature = Install();
    auto second = GameObject::Create("second")->AddComponent<camera::Camera>();
    // The greater depth puts this camera after the first, so it is reached only if the first one's
    // failure does not end the frame.
    second->SetDepth(1);
    std::vector<std::string> cameras;
    feature.passes.push_back(std::make_unique<LambdaPass>(
        RenderPassEvent::BeforeRendering, [&](ScriptableRenderContext& context, RenderingData& data) {
            cameras.push_back(data.cameraData.camera->GetGameObject()->GetName());
            // The second camera leaves before a scope is opened, which is why a single sample is
            // expected below.
            if (data.cameraData.camera != camera)
                return;
            CommandBuffer& cmd = CommandBufferPool::Get("failing");
            // When the exception leaves the lambda, only stack unwinding ends this scope. The
            // check of `closed` below relies on its destructor having ended the sample.
            ProfilingScope scope(cmd, ProfilingSampler("failing"));
            // A handle known only by name has nothing to draw into.
            context.SetRenderTarget(RTHandles::Alloc(RenderTargetIdentifier {"_Nowhere"}, "_Nowhere"));
            context.DrawRenderers(data.cullResults, DrawingSettings {}, FilteringSettings {});
        }));
    // Created before the frame so that it is there when the exception is logged.
    gctest::LogRecorder log;
    Frame();
    EXPECT_EQ(cameras, (std::vector<std::string> {"camera", "second"}));
    ASSERT_EQ(log.Count(LogType::Exception), 1);
    EXPECT_NE(log.OfType(LogType::Exception)[0].condition.find("\"_Nowhere\" has no texture"), std::string::npos);
    ASSERT_EQ(RenderProfiler::Samples().size(), 1u);
    EXPECT_TRUE(RenderProfiler::Samples()[0].closed);
}

TEST_F(RenderPipelineTest, CameraTargetsFollowTheScreenAndAreReleasedWithTheirCamera)
{
    Install();
    Frame();
    RTHandle first = Pipeline().LastTarget(*camera);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.Texture()->Width(), 8);
    // The number itself does not matter here; the checks below look at how it changes.
    const int live = RTHandles::LiveCount();
    Frame();
    // With an unchanged screen the target is kept from frame to frame.
    EXPECT_EQ(Pipeline().LastTarget(*camera), first);
    screen::Screen::ResizeWindow(16, 8);
    Frame();
    EXPECT_EQ(Pipeline().LastTarget(*camera).Texture()->Width(), 16);
    // The count is the same after the resize, so the target 8 pixels wide does not linger beside
    // the one 16 pixels wide.
    EXPECT_EQ(RTHandles::LiveCount(), live);
    Object::DestroyImmediate(camera->GetGameObject().Get());
    // The release is expected by the end of the next frame, not at the moment the camera is
    // destroyed.
    Frame();
    EXPECT_EQ(RTHandles::LiveCount(), live - 1);
    Pipeline().SetRenderer(nullptr);
    // `first` is still in scope here, so a copy of a handle does not keep its target counted as
    // live. What remained after the camera was gone goes with the renderer.
    EXPECT_EQ(RTHandles::LiveCount(), 0);
}

TEST_F(RenderPipelineTest, CommandBuffersPublishGlobalTextures)
{
    ListFeature& feature = Install();
    // This target is allocated by the test and not by the pipeline, so the test has to release it
    // too.
    RTHandle published = RTHandles::Alloc(RenderTextureDescriptor {2, 2, TextureFormat::R8, 0});
    feature.passes.push_back(std::make_unique<LambdaPass>(
        RenderPassEvent::AfterRendering, [&](ScriptableRenderContext& context, RenderingData&) {
            CommandBuffer cmd("publish");
            cmd.SetGlobalTexture("_Global", published);
            context.ExecuteCommandBuffer(cmd);
        }));
    // Adding the pass publishes nothing; the name can be found once the frame has executed the
    // buffer.
    EXPECT_EQ(GlobalTextures::FindTexture("_Global"), nullptr);
    Frame();
    EXPECT_EQ(GlobalTextures::FindTexture("_Global"), published.Texture());
    RTHandles::Release(published);
    EXPECT_EQ(GlobalTextures::FindTexture("_Global"), nullptr) << "a released texture is never handed out";
}

} // namespace
} // namespace engine::render
