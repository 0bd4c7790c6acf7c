/*
 * Keeps a table of config types by name and uses the functions stored with a type to build an
 * asset from JSON or write one back. The mutex covers the table and is not held while those
 * functions run.
 */
#include "engine/content/ConfigAsset.h"

#include <mutex>
#include <unordered_map>

#include "engine/content/ContentError.h"

namespace engine::content {

namespace {

struct Registry {
    std::mutex mutex;
    // Entries are not erased or replaced, so a pointer from Find stays usable after the lock is
    // released.
    std::unordered_map<std::string, std::unique_ptr<ConfigType>> types;
};

Registry& TheRegistry()
{
    // Built on first use, so start-up registrations in other source files find it ready in
    // whatever order they run.
    static Registry registry;
    return registry;
}

} // namespace

ConfigAsset::~ConfigAsset() = default;

const ConfigType& ConfigRegistry::Add(ConfigType type)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    auto& slot = registry.types[type.name];
    // The first registration of a name wins; a later one gets the existing entry.
    if (!slot) {
        slot = std::make_unique<ConfigType>(std::move(type));
    }
    return *slot;
}

const ConfigType* ConfigRegistry::Find(std::string_view name)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const auto it = registry.types.find(std::string(name));
    return it == registry.types.end() ? nullptr : it->second.get();
}

std::unique_ptr<ConfigAsset> ConfigRegistry::Create(
    std::string_view typeName, const engine::json::Json& fields, std::string name)
{
    const ConfigType* type = Find(typeName);
    if (!type) {
        throw ContentError("Unknown config type \"" + std::string(typeName) + "\" (not registered)");
    }
    std::unique_ptr<ConfigAsset> asset = type->create();
    // Named before reading, so the error below can say which asset failed.
    asset->SetName(std::move(name));
    try {
        type->read(fields, *asset);
    } catch (const std::exception& error) {
        throw ContentError(
            "Config asset \"" + asset->GetName() + "\" of type " + type->name + " has invalid fields: " + error.what());
    }
    asset->OnAfterDeserialize();
    return asset;
}

engine::json::Json ConfigRegistry::Write(const ConfigAsset& asset)
{
    // typeid gives the dynamic type, so an asset passed as its base is still found.
    const ConfigType* type = Find(TypeNameOf(typeid(asset)));
    if (!type) {
        throw ContentError("Config type " + TypeNameOf(typeid(asset)) + " is not registered");
    }
    const_cast<ConfigAsset&>(asset).OnBeforeSerialize();
    engine::json::Json out = engine::json::Json::object();
    out["type"] = type->name;
    out["fields"] = type->write(asset);
    return out;
}

} // namespace engine::content
