/*
 * Looks up a layer's name by index, checking the range first so that -1 or 3 gives no value.
 */
#include "ScriptsGameCore/UI/EUILayer.h"

#include <array>

namespace GameCore {

std::optional<std::string_view> EUILayerName(int index)
{
    static constexpr std::array<std::string_view, kUILayerCount> kNames {"NormalView", "PopupView", "TopView"};
    if (index < 0 || index >= kUILayerCount)
        return std::nullopt;
    return kNames[static_cast<std::size_t>(index)];
}

} // namespace GameCore
