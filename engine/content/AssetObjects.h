#pragma once
// Turning an asset's stored bytes into the engine object of its kind. Templates become
// template trees owned by the engine (destroyed through Object::DestroyImmediate); the other
// kinds are plain objects that the loader hands to the caller to own.
#include <memory>
#include <string_view>

#include "engine/content/AssetBundle.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine::content {

struct MadeAsset {
    Ref<Object> object;
    std::unique_ptr<Object> owned; // set for kinds the caller owns; empty for engine-owned trees
};

// Throws ContentError when the bytes do not make an object of `info.kind`.
MadeAsset MakeAssetObject(const BundleAssetInfo& info, std::string_view bytes);

} // namespace engine::content
