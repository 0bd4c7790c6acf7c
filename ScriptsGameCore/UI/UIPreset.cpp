/*
 * Keeps the view configurations reachable by name and converts them to and from JSON. from_json
 * fills only the row list, while GetView reads a separate map, so new rows are found only after
 * OnAfterDeserialize has run. List and map share the same row objects.
 */
#include "ScriptsGameCore/UI/UIPreset.h"

#include "engine/json/JsonError.h"

namespace GameCore {

void UIPreset::OnAfterDeserialize()
{
    _viewDict.clear();
    _viewDict.reserve(uiViews.size());
    for (const auto& row : uiViews)
        if (row)
            _viewDict[row->name] = row;
}

std::shared_ptr<UIConfig> UIPreset::GetView(const std::string& viewName) const
{
    auto it = _viewDict.find(viewName);
    return it == _viewDict.end() ? nullptr : it->second;
}

void to_json(engine::json::Json& json, const UIPreset& preset)
{
    engine::json::Json rows = engine::json::Json::array();
    // A null row is written as JSON null, which keeps the positions of the others.
    for (const auto& row : preset.uiViews)
        rows.push_back(row ? engine::json::ToJsonValue(*row) : engine::json::Json());
    json = engine::json::Json::object();
    json["uiViews"] = std::move(rows);
}

void from_json(const engine::json::Json& json, UIPreset& preset)
{
    engine::json::detail::RequireObject(json);
    auto it = json.find("uiViews");
    if (it == json.end())
        return;
    if (!it->is_array())
        throw engine::json::JsonError(std::string("expected an array, got ") + it->type_name(), "uiViews");
    std::vector<std::shared_ptr<UIConfig>> rows;
    rows.reserve(it->size());
    for (std::size_t i = 0; i < it->size(); ++i) {
        auto row = std::make_shared<UIConfig>();
        try {
            engine::json::FromJsonValueOverwrite((*it)[i], *row);
        } catch (const engine::json::JsonError& error) {
            throw error.WithOuterKey("uiViews[" + std::to_string(i) + "]");
        }
        rows.push_back(std::move(row));
    }
    // Assigned only after every row has been read: an error in the third row is reported under
    // uiViews[2] and leaves the old list intact.
    preset.uiViews = std::move(rows);
}

} // namespace GameCore

GC_REGISTER_CONFIG(GameCore::UIPreset)
