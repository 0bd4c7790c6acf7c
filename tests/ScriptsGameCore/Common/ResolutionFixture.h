#pragma once
// The resolution manager's tests share this: a desktop or phone build on a display model, a UI
// manager laid out like the authored ones, and the start-up driven frame by frame.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ScriptsGameCore/Common/ResolutionManager.h"
#include "TestSupport.h"
#include "engine/screen/Screen.h"
#include "engine/ui/CanvasScaler.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace GameCore::test {

using engine::LogType;
using engine::Ref;
using engine::Vector2;
using engine::screen::Screen;
using engine::ui::RectTransform;
using gctest::UiWorld;

constexpr float kTol = 1e-6f;

// A UI manager as the authored templates make one: a canvas scaled to the design size, one view
// root, and the border root with its two bars.
class TestUiManager : public IUIManager {
public:
    TestUiManager()
    {
        canvas = UiWorld::MakeCanvas("ui", {1080, 1920}, 0.5f);
        viewRoot = UiWorld::MakeRect("views", canvas, {0, 0}, {1, 1}, {0, 0});
        borderRoot = UiWorld::MakeRect("borders", canvas, {0, 0}, {1, 1}, {0, 0});
        left = UiWorld::MakeRect("border_left", borderRoot);
        right = UiWorld::MakeRect("border_right", borderRoot);
    }

    Ref<engine::Transform> CanvasRoot() override { return Ref<engine::Transform>(&canvas->GetTransform()); }
    std::vector<Ref<RectTransform>> ViewRootList() override { return {viewRoot}; }
    Ref<RectTransform> BorderRoot() override { return borderRoot; }

    float Match() const { return canvas->GetComponent<engine::ui::CanvasScaler>()->MatchWidthOrHeight(); }

    Ref<engine::ui::Canvas> canvas;
    Ref<RectTransform> viewRoot;
    Ref<RectTransform> borderRoot;
    Ref<RectTransform> left;
    Ref<RectTransform> right;
};

// Records the order in which listeners run.
struct Listener {
    std::vector<std::string>* calls;
    std::string name;
    void Called() { calls->push_back(name); }
};

class ResolutionManagerTest : public ::testing::Test {
protected:
    // A desktop or phone build on the given display model.
    void Use(const std::string& model, bool desktop)
    {
        // One engine at a time; the platform choice is made once per process, at its first reading.
        world_.reset();
        platform_.emplace("GC_STANDALONE_PLATFORM", desktop ? "true" : "false");
        world_ = std::make_unique<UiWorld>(model);
    }

    void Tick(int frames = 1, float dt = 1.0f / 60) { world_->Tick(frames, dt); }
    engine::Engine& TheEngine() { return world_->Engine(); }

    // Creates the manager and runs frames until its start-up has ended (at most `frames`).
    Ref<ResolutionManager> Start(int frames = 600)
    {
        Singleton<ResolutionManager>::CreateInstanceAsync();
        for (int i = 0; i < frames && !ResolutionManager::IsInited(); ++i)
            Tick();
        return Singleton<ResolutionManager>::TryGetInstance(false);
    }

    static std::vector<Vector2> List(Ref<ResolutionManager> m) { return m->AvailableResolutions(); }

    LogRecorder log;

private:
    std::optional<ScopedEnv> platform_;
    std::unique_ptr<UiWorld> world_;
};

inline void ExpectVec(Vector2 actual, Vector2 expected)
{
    EXPECT_NEAR(actual.x, expected.x, kTol);
    EXPECT_NEAR(actual.y, expected.y, kTol);
}

} // namespace GameCore::test
