#pragma once
// A layout group that lays its children out top to bottom.
#include "engine/ui/LayoutGroup.h"

namespace engine::ui {

class VerticalLayoutGroup : public LayoutGroup {
public:
    bool IsVertical() const override { return true; }
};

} // namespace engine::ui
