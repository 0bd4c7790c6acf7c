#pragma once
// Loads one asset out of the bundle its location depends on (the first dependency that
// delivered a bundle resource). The asset belongs to the bundle: releasing it does nothing of
// its own, the bundle unloads it when the bundle itself is released.
#include <string_view>

#include "engine/content/IResourceProvider.h"

namespace engine::content {

class BundledAssetProvider : public IResourceProvider {
public:
    static constexpr std::string_view kProviderId = "engine.content.BundledAssetProvider";

    std::string_view ProviderId() const override { return kProviderId; }
    void Provide(ProvideHandle& handle) override;
    void Release(const ResourceLocation& location, const std::any& asset) override;
};

} // namespace engine::content
