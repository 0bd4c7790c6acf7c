#pragma once
// How a localized text is drawn. Count is the number of effects, not an effect: it sizes the
// material cache's slots and is never offered to authors.

namespace GameCore {

enum class ETextEffect : int {
    Normal = 0,
    GrayScale = 1,
    Count = 2
};

} // namespace GameCore
