#pragma once
// Where a UI rectangle lies on the screen: its box in screen pixels (origin at the bottom-left
// corner, as pointer positions are given), mapped through its root canvas. The event system hit
// tests with it, and whatever shows the UI somewhere else (a terminal) orders and clicks by it.
#include <optional>

#include "engine/core/Math.h"

namespace engine::ui {

class RectTransform;

// None when the rectangle is under no enabled canvas or its root canvas has no area yet.
std::optional<Rect> ScreenRectOf(const RectTransform& rect);

} // namespace engine::ui
