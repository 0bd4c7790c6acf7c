#pragma once
// Fits the UI rectangle of its object into the device's safe area, once, when it is created: the
// anchors become the safe area's fractions of the screen, narrowed on a screen wider than the
// design aspect so the rectangle stays inside a centred column of that aspect. Later changes of
// resolution or safe area are not followed.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {
template<class T> class FieldTable;
}

namespace GameCore {

class SafeAreaCore : public engine::Behaviour {
public:
    // The anchors (min, max) that fit a rectangle into `safeArea` on a screen of the given size,
    // bounded by the design aspect.
    struct Anchors {
        engine::Vector2 min;
        engine::Vector2 max;
    };
    static Anchors ComputeAnchors(float screenWidth, float screenHeight, engine::Rect safeArea, int designWidth,
        int designHeight);

    // Serialized fields: designWidth, designHeight.
    static void RegisterFields(engine::FieldTable<SafeAreaCore>& table);

protected:
    void Awake() override;

private:
    int designWidth = 1080;
    int designHeight = 1920;
};

} // namespace GameCore
