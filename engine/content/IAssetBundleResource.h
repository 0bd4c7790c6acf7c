#pragma once
// What a bundle provider delivers for a bundle location: something that gives the loaded
// bundle. Asset providers find their bundle among their dependencies' results as
// std::shared_ptr<IAssetBundleResource>.
#include <memory>

#include "engine/content/AssetBundle.h"

namespace engine::content {

class IAssetBundleResource {
public:
    virtual ~IAssetBundleResource() = default;
    // The loaded bundle; nullptr once unloaded.
    virtual std::shared_ptr<AssetBundle> GetAssetBundle() = 0;
};

} // namespace engine::content
