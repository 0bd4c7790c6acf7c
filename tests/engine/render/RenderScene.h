/*
 * Brings up an engine on a temporary directory and gives tests a few calls to fill and draw a
 * scene. A test adds boxes with Add, may change the camera or the renderers it got back, and then
 * calls Frame to have them drawn. The engine lives as long as the scene object, so a fixture that
 * derives from it starts with a new one.
 */
#pragma once
// A small scene for render tests: an engine, a screen of 8 x 4 pixels and an orthographic camera
// that sees x from -4 to 4 and y from -2 to 2, so one world unit is one pixel; renderers are flat
// boxes at z = 0 described by their world rectangle.
#include <memory>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/screen/Screen.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"

namespace gctest {

// Tests fill this by position, so reordering the fields changes what their initialisers mean; a
// new field belongs at the end.
struct RendererSetup {
    std::string name;
    engine::Rect world;
    int layer = 0;
    std::vector<std::string> passTags;
    int queue = engine::render::Renderer::kTransparentQueue;
    engine::Color color = engine::Color::Black();
    std::uint32_t renderingLayerMask = 1;
};

class RenderScene {
public:
    RenderScene() : engine_(TestEngineOptions(dir_.Path()))
    {
        engine::screen::Screen::Configure(engine::screen::DisplayModel::Parse("8x4"));
        camera = engine::GameObject::Create("camera")->AddComponent<engine::camera::Camera>();
        camera->SetOrthographic(true);
        // This is half the height in world units. The screen is twice as wide as it is high, so
        // half the width is 4.
        camera->SetOrthographicSize(2);
        camera->GetTransform().SetPosition({0, 0, -10});
    }

    engine::render::RenderPipeline& Pipeline() { return engine::render::RenderPipeline::Current(); }

    engine::Ref<engine::render::Renderer> Add(const RendererSetup& setup)
    {
        std::vector<engine::render::ShaderTagId> tags;
        for (const auto& tag : setup.passTags)
            tags.push_back({tag});
        auto shader = std::make_shared<engine::render::Shader>(setup.name + " shader", tags);
        auto renderer = engine::GameObject::Create(setup.name)->AddComponent<engine::render::Renderer>();
        const engine::Vector2 center = setup.world.Center();
        renderer->GetTransform().SetPosition({center.x, center.y, 0});
        // Bounds are relative to the transform: the rectangle {-4, -2, 1, 1} is placed at (-3.5,
        // -1.5) with half sizes of 0.5.
        renderer->SetLocalBounds({{0, 0, 0}, {setup.world.width / 2, setup.world.height / 2, 0}});
        renderer->SetLayer(setup.layer);
        renderer->SetRenderQueue(setup.queue);
        renderer->SetRenderingLayerMask(setup.renderingLayerMask);
        renderer->SetMaterial(std::make_shared<engine::render::Material>(shader, setup.color));
        return renderer;
    }

    void Frame() { engine_.Tick(1.0f / 60); }

    // Declared before engine_ because the engine's options need its path. Members are destroyed in
    // reverse, so the directory object also outlives the engine.
    TempDir dir_;
    engine::Engine engine_;
    engine::Ref<engine::camera::Camera> camera;
};

} // namespace gctest
