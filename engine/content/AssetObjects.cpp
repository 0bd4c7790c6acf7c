/*
 * Builds engine objects from stored asset bytes, choosing the construction by asset kind. Text and
 * bytes are copied as they are, while config, scene and template assets first go through
 * ParseDocument, which turns a parse error into a ContentError naming the asset. A template is
 * returned with only its object set; the other kinds put the new object in owned and a Ref to it
 * in object.
 */
#include "engine/content/AssetObjects.h"

#include "engine/content/ConfigAsset.h"
#include "engine/content/ContentError.h"
#include "engine/content/SceneAsset.h"
#include "engine/content/TextAsset.h"
#include "engine/core/ObjectDocument.h"

namespace engine::content {

namespace {

// Assets are named after their file, as the engine names them: "Assets/ui/view.prefab" -> "view".
std::string AssetName(std::string_view key)
{
    const auto slash = key.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    // Only the last extension goes, and a leading dot stays: "a/b.tar.gz" gives "b.tar",
    // "a/.hidden" gives ".hidden".
    if (dot != std::string_view::npos && dot > 0) {
        name = name.substr(0, dot);
    }
    return std::string(name);
}

engine::json::Json ParseDocument(const BundleAssetInfo& info, std::string_view bytes)
{
    try {
        return engine::json::Parse(bytes, info.key);
    } catch (const std::exception& error) {
        throw ContentError("Asset \"" + info.key + "\" is not a JSON document: " + error.what());
    }
}

} // namespace

std::string SceneAsset::SceneName() const
{
    // A missing or non-string "name" is no error; the object's own name stands in.
    const auto it = document_.find("name");
    if (it != document_.end() && it->is_string()) {
        return it->get<std::string>();
    }
    return GetName();
}

MadeAsset MakeAssetObject(const BundleAssetInfo& info, std::string_view bytes)
{
    MadeAsset made;
    switch (info.kind) {
    case AssetKind::Text:
    case AssetKind::Bytes: {
        made.owned = std::make_unique<TextAsset>(AssetName(info.key), std::string(bytes));
        break;
    }
    case AssetKind::Config: {
        const auto document = ParseDocument(info, bytes);
        if (!document.is_object()) {
            throw ContentError(
                "Config asset \"" + info.key + "\" is not a JSON object (found " + document.type_name() + ")");
        }
        // The type from the bundle's asset info is the default; a "type" in the document overrides
        // it.
        std::string type = info.type;
        if (const auto it = document.find("type"); it != document.end()) {
            if (!it->is_string()) {
                throw ContentError("Config asset \"" + info.key + "\": \"type\" must be a string");
            }
            type = it->get<std::string>();
        }
        // A document without "fields" passes an empty object to Create, not null.
        engine::json::Json fields = engine::json::Json::object();
        if (const auto it = document.find("fields"); it != document.end()) {
            if (!it->is_object()) {
                throw ContentError("Config asset \"" + info.key + "\": \"fields\" must be an object");
            }
            fields = *it;
        }
        made.owned = ConfigRegistry::Create(type, fields, AssetName(info.key));
        break;
    }
    case AssetKind::Scene: {
        made.owned = std::make_unique<SceneAsset>(AssetName(info.key), ParseDocument(info, bytes));
        break;
    }
    case AssetKind::Template: {
        const auto document = ParseDocument(info, bytes);
        try {
            made.object = ObjectDocument::ReadTemplate(document);
        } catch (const std::exception& error) {
            throw ContentError("Template \"" + info.key + "\" cannot be built: " + error.what());
        }
        // Returns early because owned is empty here, and the shared ending would overwrite object
        // with a Ref to null.
        return made;
    }
    }
    made.object = Ref<Object>(made.owned.get());
    return made;
}

} // namespace engine::content
