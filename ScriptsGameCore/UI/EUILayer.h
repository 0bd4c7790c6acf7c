#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace GameCore {

// The three layers a view opens on, bottom to top. The values are indices of the manager's runtime
// layers (sorted by canvas order), and the names also name those layers.
enum class EUILayer : std::int32_t { NormalView = 0, PopupView = 1, TopView = 2 };

inline constexpr int kUILayerCount = 3;

// The name of the layer at `index`; none beyond the enumeration.
std::optional<std::string_view> EUILayerName(int index);

} // namespace GameCore
