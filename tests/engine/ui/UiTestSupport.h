#pragma once
// Small UI trees built in code: a root canvas (with a scaler) and rectangles under it, and an
// engine whose screen follows a display model.
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/screen/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"

namespace gctest {

// Left and top edges of a child inside its parent, measured from the parent's top-left corner.
inline engine::Vector2 TopLeft(const engine::ui::RectTransform& child)
{
    engine::Rect parent = child.ParentRect()->GetRect();
    engine::Vector3 local = child.GetTransform().LocalPosition();
    engine::Rect r = child.GetRect();
    return {local.x + r.x - parent.x, (parent.y + parent.height) - (local.y + r.y + r.height)};
}

class UiWorld {
public:
    explicit UiWorld(const std::string& displayModel = "desktop")
        : engine_(std::make_unique<engine::Engine>(TestEngineOptions(dir_.Path())))
    {
        engine::screen::Screen::Configure(engine::screen::DisplayModel::Parse(displayModel));
    }

    engine::Engine& Engine() { return *engine_; }
    void Tick(int frames = 1, float dt = 1.0f / 60)
    {
        for (int i = 0; i < frames; ++i)
            engine_->Tick(dt);
    }

    // A root canvas covering the screen; with a reference resolution, scaled to it by `match`.
    static engine::Ref<engine::ui::Canvas> MakeCanvas(
        const std::string& name, engine::Vector2 reference = {0, 0}, float match = 0)
    {
        auto go = engine::GameObject::Create(name);
        go->AddComponent<engine::ui::RectTransform>();
        auto canvas = go->AddComponent<engine::ui::Canvas>();
        if (reference.x > 0) {
            auto scaler = go->AddComponent<engine::ui::CanvasScaler>();
            scaler->SetUiScaleMode(engine::ui::ScaleMode::ScaleWithScreenSize);
            scaler->SetReferenceResolution(reference);
            scaler->SetMatchWidthOrHeight(match);
        }
        engine::ui::Canvas::ForceUpdateCanvases();
        return canvas;
    }

    // A rectangle under `parent` (a component of the parent object).
    template<class P>
    static engine::Ref<engine::ui::RectTransform> MakeRect(const std::string& name, const P& parent,
        engine::Vector2 anchorMin = {0.5f, 0.5f}, engine::Vector2 anchorMax = {0.5f, 0.5f},
        engine::Vector2 sizeDelta = {100, 100}, engine::Vector2 pivot = {0.5f, 0.5f})
    {
        auto go = engine::GameObject::Create(name, parent->GetTransform());
        auto rect = go->template AddComponent<engine::ui::RectTransform>();
        rect->SetAnchorMin(anchorMin);
        rect->SetAnchorMax(anchorMax);
        rect->SetPivot(pivot);
        rect->SetSizeDelta(sizeDelta);
        rect->SetAnchoredPosition({0, 0});
        return rect;
    }

private:
    TempDir dir_;
    std::unique_ptr<engine::Engine> engine_;
};

} // namespace gctest
