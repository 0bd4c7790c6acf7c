#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace GameCore {

// What ResolutionManager::UpdateUIRect lays out of a UI manager: the canvas root (its canvas scaler
// is found on it or below it), the roots that views are placed under (each stretched over the game
// view), and the parent of the two pillarbox bars "border_left" and "border_right".
class IUIManager {
public:
    virtual ~IUIManager() = default;

    virtual engine::Ref<engine::Transform> CanvasRoot() = 0;
    virtual std::vector<engine::Ref<engine::ui::RectTransform>> ViewRootList() = 0;
    virtual engine::Ref<engine::ui::RectTransform> BorderRoot() = 0;
};

} // namespace GameCore
