#pragma once
// Which components an authored entry may name: any component, or those its attribute kind accepts.

namespace GameCore {

enum class EComponentHint {
    Unknown = 0,
    TextComponent = 1,
    IntegerComponent = 2,
    FloatComponent = 3,
    BooleanComponent = 4
};

} // namespace GameCore
