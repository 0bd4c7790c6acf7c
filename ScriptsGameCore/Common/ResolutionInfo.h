#pragma once

#include "engine/core/Math.h"

namespace GameCore {

// One computed layout of the game view: the screen it was computed for, the centred band of the
// expected aspect (the game view) as fractions of the screen, and the safe area as fractions of
// the game view. Made by ResolutionManager::CalcResolutionInfo and never changed afterwards, so a
// reader that keeps one keeps a consistent snapshot.
class ResolutionInfo {
public:
    int screenWidth = 0;
    int screenHeight = 0;
    float screenAspect = 0;
    float gameViewAspect = 0;
    // y is always 0 and height always 1.
    engine::Rect gameViewRect;
    engine::Vector2 gameViewMin {0, 0};
    engine::Vector2 gameViewMax {1, 1};
    engine::Vector2 safeAreaMin {0, 0};
    engine::Vector2 safeAreaMax {1, 1};
    float expectedAspect = 0;
};

} // namespace GameCore
