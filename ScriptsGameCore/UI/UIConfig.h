#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ScriptsGameCore/UI/EUILayer.h"
#include "engine/content/AssetReference.h"
#include "engine/json/Json.h"

namespace GameCore {

// One row of the UI preset: how one view is opened. Every field starts empty, 0 or false. The
// template reference holds the template's load while it is loaded, so a row is shared (never
// copied) between the preset and the records of the views opened from it.
class UIConfig {
public:
    virtual ~UIConfig() = default;

    // The inspector's search filter: `name` contains `searchString`, ignoring case (ordinal).
    virtual bool IsMatch(std::string_view searchString) const;

    std::string name;
    // The view's object template; its root carries a UIViewBase and a UI rectangle.
    engine::content::AssetReference prefab;
    EUILayer layer = EUILayer::NormalView;
    // 0: drawn in the layer's canvas; otherwise a canvas of its own at layer start + orderInLayer.
    std::int32_t orderInLayer = 0;
    bool closeOthersWhenOpened = false;
    // Seconds of unscaled time after which the enter animation releases input and the view counts
    // as opened; 0 waits for the clip.
    float blockInputTime = 0;
    bool releaseAssetOnClose = false;
    bool canHandleEscapeKey = false;

    GC_JSON_FIELDS_INTRUSIVE(UIConfig, name, prefab, layer, orderInLayer, closeOthersWhenOpened, blockInputTime,
        releaseAssetOnClose, canHandleEscapeKey)
};

} // namespace GameCore
