#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ScriptsGameCore/UI/UIConfig.h"
#include "engine/content/ConfigAsset.h"
#include "engine/json/Json.h"

namespace GameCore {

// The configuration asset that names the views ("GameCore.UIPreset", authored as
// {"uiViews": [{"name": ..., "prefab": address, "layer": 0, ...}]}). The name lookup is rebuilt
// after every read; of rows sharing a name the later one wins.
class UIPreset : public engine::content::ConfigAsset {
public:
    void OnBeforeSerialize() override { }
    void OnAfterDeserialize() override;

    // The row of that name, or none.
    std::shared_ptr<UIConfig> GetView(const std::string& viewName) const;

    std::vector<std::shared_ptr<UIConfig>> uiViews;

    friend void to_json(engine::json::Json& json, const UIPreset& preset);
    friend void from_json(const engine::json::Json& json, UIPreset& preset);

private:
    std::unordered_map<std::string, std::shared_ptr<UIConfig>> _viewDict;
};

} // namespace GameCore
