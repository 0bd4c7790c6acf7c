/*
 * Works out which part of the screen a UI rectangle may cover and anchors it there. Awake reads
 * the screen and rejects unusable sizes, ComputeAnchors does the arithmetic without touching any
 * state, and Awake then applies the result.
 */
#include "ScriptsGameCore/Widgets/SafeAreaCore.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/screen/Screen.h"
#include "engine/ui/RectTransform.h"

GC_REGISTER_COMPONENT(GameCore::SafeAreaCore)

namespace GameCore {

void SafeAreaCore::RegisterFields(engine::FieldTable<SafeAreaCore>& table)
{
    table.Field("designWidth", &SafeAreaCore::designWidth).Field("designHeight", &SafeAreaCore::designHeight);
}

// Divides by both screen sizes and the design height, and by the design aspect's terms in effect,
// so callers must pass positive sizes; Awake checks this beforehand.
SafeAreaCore::Anchors SafeAreaCore::ComputeAnchors(
    float screenWidth, float screenHeight, engine::Rect safeArea, int designWidth, int designHeight)
{
    const float a = screenWidth / screenHeight;
    const float d = static_cast<float>(designWidth) / static_cast<float>(designHeight);
    // The share of the screen width that the design column takes. For a 1920x1920 screen and a
    // 1080x1920 design it is 0.5625, which leaves a margin of 420 on each side and anchors at
    // 0.21875 and 0.78125.
    const float r = a > d ? d / a : 1.0f;
    float left = safeArea.x;
    float right = safeArea.x + safeArea.width;
    if (r < 1.0f) {
        const float m = (1.0f - r) * 0.5f * screenWidth;
        // Each side takes the larger of the safe-area inset and the margin, not their sum: an
        // inset of 100 within a margin of 420 changes nothing.
        left = std::max(left, m);
        if (m > screenWidth - right)
            right = screenWidth - m;
    }
    return {{left / screenWidth, safeArea.y / screenHeight},
        {right / screenWidth, (safeArea.y + safeArea.height) / screenHeight}};
}

void SafeAreaCore::Awake()
{
    auto rect = GetComponent<engine::ui::RectTransform>();
    if (!rect) {
        engine::Log::Warning("SafeAreaCore on \"" + GetGameObject()->GetName() + "\" has no UI rectangle to fit");
        return;
    }
    const int width = engine::screen::Screen::Width();
    const int height = engine::screen::Screen::Height();
    // A minimised window has no size to take fractions of; the authored anchors stay.
    if (width <= 0 || height <= 0 || designWidth <= 0 || designHeight <= 0) {
        engine::Log::Warning("SafeAreaCore on \"" + GetGameObject()->GetName() + "\" left as authored: screen "
            + std::to_string(width) + "x" + std::to_string(height) + ", design " + std::to_string(designWidth) + "x"
            + std::to_string(designHeight));
        return;
    }
    const Anchors anchors = ComputeAnchors(static_cast<float>(width), static_cast<float>(height),
        engine::screen::Screen::SafeArea(), designWidth, designHeight);
    rect->SetAnchorMin(anchors.min);
    rect->SetAnchorMax(anchors.max);
    // With zero offsets the edges lie exactly on the anchors; authored offsets would shift them
    // off the computed area.
    rect->SetOffsetMin({0, 0});
    rect->SetOffsetMax({0, 0});
}

} // namespace GameCore
