/*
 * Checks cameras inside a running engine: which ones are listed as active, how the aspect ratio
 * follows from the viewport and the screen, and how an overlay stack behaves. The fixture starts
 * an engine on a temporary directory and sets a 1920x1080 display, and the pixel numbers expected
 * below follow from that size. Cameras come from a small helper that adds the component to a new
 * object, or from a JSON document read the way authored content is.
 */
#include "engine/camera/Camera.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/camera/AdditionalCameraData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectDocument.h"
#include "engine/screen/Screen.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"

namespace engine::camera {
namespace {

class CameraTest : public ::testing::Test {
protected:
    CameraTest() : engine_(gctest::TestEngineOptions(dir_.Path()))
    {
        // The screen is set through static calls, so it is configured again for each test; the
        // aspect test shrinks the window to 0x0.
        screen::Screen::Configure(screen::DisplayModel::Parse("1920x1080"));
    }

    static Ref<Camera> Make(const char* name) { return GameObject::Create(name)->AddComponent<Camera>(); }

    // Declared before engine_, so the directory exists when the engine gets its path and is
    // removed only after the engine is gone.
    gctest::TempDir dir_;
    Engine engine_;
};

TEST_F(CameraTest, AllCamerasAreTheEnabledOnesOnActiveObjects)
{
    auto a = Make("a");
    auto b = Make("b");
    auto c = Make("c");
    b->SetEnabled(false);
    c->GetGameObject()->SetActive(false);
    auto all = Camera::AllCameras();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], a);
    b->SetEnabled(true);
    // Now a and b count; c stays out because its object is still inactive.
    EXPECT_EQ(Camera::AllCameras().size(), 2u);
}

TEST_F(CameraTest, AspectFollowsTheViewportOnTheScreenUnlessSet)
{
    auto camera = Make("main");
    EXPECT_FLOAT_EQ(camera->Aspect(), 1920.0f / 1080.0f);
    camera->SetViewportRect({0.25f, 0, 0.5f, 1});
    EXPECT_FLOAT_EQ(camera->Aspect(), 960.0f / 1080.0f);
    // Left edge 0.25 * 1920 = 480, width 0.5 * 1920 = 960.
    EXPECT_EQ(camera->PixelRect(), (Rect {480, 0, 960, 1080}));
    camera->SetAspect(0.5f);
    EXPECT_EQ(camera->Aspect(), 0.5f);
    // Without this the fixed 0.5 would hide the viewport and window checks below.
    camera->ResetAspect();
    // A viewport without height, or a minimised window, gives 1 rather than a division by zero.
    camera->SetViewportRect({0, 0, 1, 0});
    EXPECT_EQ(camera->Aspect(), 1.0f);
    camera->SetViewportRect({0, 0, 1, 1});
    screen::Screen::ResizeWindow(0, 0);
    EXPECT_EQ(camera->Aspect(), 1.0f);
}

TEST_F(CameraTest, TheOverlayStackSkipsDestroyedCamerasAndTravelsWithTemplates)
{
    auto base = Make("base");
    auto data = base->GetGameObject()->AddComponent<AdditionalCameraData>();
    EXPECT_EQ(base->GetAdditionalCameraData(), data);
    auto overlay = Make("overlay");
    auto gone = Make("gone");
    data->CameraStack() = {overlay, gone};
    EXPECT_TRUE(data->StackContains(*overlay));
    Object::DestroyImmediate(gone->GetGameObject().Get());
    ASSERT_EQ(data->LiveStack().size(), 1u);
    EXPECT_EQ(data->LiveStack()[0], overlay);

    // Authored as content: the camera and its data in one document.
    nlohmann::ordered_json doc = {{"name", "Cam"},
        {"components",
            {{{"type", "engine.camera.Camera"}, {"id", 1},
                 {"fields", {{"orthographic", true}, {"orthographicSize", 7.5}, {"cullingMask", 5}}}},
                {{"type", "engine.camera.AdditionalCameraData"},
                    {"fields", {{"renderType", 1}, {"cameraStack", {1}}}}}}}};
    // Id 1 belongs to the camera in this document, so the stack entry 1 must resolve to the newly
    // made camera itself.
    auto made = ObjectDocument::Instantiate(doc);
    auto camera = made->GetComponent<Camera>();
    EXPECT_TRUE(camera->Orthographic());
    EXPECT_EQ(camera->OrthographicSize(), 7.5f);
    EXPECT_EQ(camera->CullingMask(), 5);
    auto madeData = camera->GetAdditionalCameraData();
    EXPECT_EQ(madeData->RenderType(), CameraRenderType::Overlay);
    ASSERT_EQ(madeData->CameraStack().size(), 1u);
    EXPECT_EQ(madeData->CameraStack()[0], camera);
}

} // namespace
} // namespace engine::camera
