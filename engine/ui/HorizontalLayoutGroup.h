#pragma once
// A layout group that lays its children out left to right.
#include "engine/ui/LayoutGroup.h"

namespace engine::ui {

class HorizontalLayoutGroup : public LayoutGroup {
public:
    bool IsVertical() const override { return false; }
};

} // namespace engine::ui
