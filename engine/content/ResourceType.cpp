/*
 * Defines the built-in asset types as function-local statics, each built on its first call and
 * returned by reference after that. Names are interned, so a type built elsewhere from the same
 * spelling compares equal to these.
 */
#include "engine/content/ResourceType.h"

namespace engine::content {

const ResourceType& ResourceType::AssetBundle()
{
    static const ResourceType type("engine.content.IAssetBundleResource");
    return type;
}

const ResourceType& ResourceType::GameObject()
{
    static const ResourceType type("engine.GameObject");
    return type;
}

const ResourceType& ResourceType::TextAsset()
{
    static const ResourceType type("engine.content.TextAsset");
    return type;
}

const ResourceType& ResourceType::SceneAsset()
{
    static const ResourceType type("engine.content.SceneAsset");
    return type;
}

const ResourceType& ResourceType::ContentCatalog()
{
    static const ResourceType type("engine.content.ContentCatalogData");
    return type;
}

} // namespace engine::content
