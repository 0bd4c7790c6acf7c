/*
 * Converts a rectangle's box from the root canvas's local space to pixels, by taking its place
 * within the root rectangle as a fraction of the screen size.
 */
#include "engine/ui/ScreenRect.h"

#include "engine/core/GameObject.h"
#include "engine/screen/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {
namespace {

// Each search starts at the parent object to get past the current canvas. A canvas that is not a
// root must have another above it, since the result is dereferenced.
const Canvas* RootCanvasOf(const Canvas& canvas)
{
    const Canvas* root = &canvas;
    while (!root->IsRootCanvas()) {
        auto parent = root->GetTransform().GetParent()->GetComponentInParent<Canvas>();
        root = parent.Get();
    }
    return root;
}

} // namespace

std::optional<Rect> ScreenRectOf(const RectTransform& rect)
{
    auto canvas = rect.GetComponentInParent<Canvas>();
    if (!canvas || !canvas->IsEnabled())
        return std::nullopt;
    const Canvas* root = RootCanvasOf(*canvas);
    auto rootRect = root->GetComponent<RectTransform>();
    if (!rootRect)
        return std::nullopt;
    const Rect area = rootRect->GetRect();
    if (area.width <= 0 || area.height <= 0)
        return std::nullopt;
    const Vector2 screen {static_cast<float>(screen::Screen::Width()), static_cast<float>(screen::Screen::Height())};
    const Rect box = rect.RectIn(root->GetTransform());
    // With a root spanning -400 to 400 and a screen 1600 wide, a box edge at 0 lands on pixel 800.
    return Rect::MinMaxRect((box.XMin() - area.x) / area.width * screen.x,
        (box.YMin() - area.y) / area.height * screen.y, (box.XMax() - area.x) / area.width * screen.x,
        (box.YMax() - area.y) / area.height * screen.y);
}

} // namespace engine::ui
