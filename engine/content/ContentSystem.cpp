#include "engine/content/ContentSystem.h"

#include "engine/content/AssetBundleProvider.h"
#include "engine/content/BundledAssetProvider.h"
#include "engine/core/Engine.h"

namespace engine::content {

ContentSystem::ContentSystem(Engine& /*engine*/)
{
    manager_.AddProvider(std::make_shared<AssetBundleProvider>());
    manager_.AddProvider(std::make_shared<BundledAssetProvider>());
}

ContentSystem::~ContentSystem() = default;

ContentSystem& ContentSystem::Current() { return Engine::Current().Service<ContentSystem>(); }

LocationList ContentSystem::Locate(std::string_view key, const ResourceType& type) const
{
    LocationList found;
    for (const auto& locator : locators_) {
        locator->Locate(key, type, found);
    }
    return found;
}

AsyncOperationHandle<> ContentSystem::FindInstance(const void* identity) const
{
    const auto it = instances_.find(identity);
    return it == instances_.end() ? AsyncOperationHandle<>() : it->second;
}

} // namespace engine::content
