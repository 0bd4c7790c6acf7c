#pragma once
// The bundle resource the encrypted-bundle provider delivers: a bundle loaded from decrypted (or
// already plain) bytes, owned by this object until the content system releases it.
#include <istream>
#include <memory>

#include "engine/content/AssetBundle.h"
#include "engine/content/IAssetBundleResource.h"

namespace GameCore {

class DecryptedBundleResource : public engine::content::IAssetBundleResource {
public:
    // `decryptedStream` is a stream that backs the bundle, or null (the provider loads bundles
    // from memory and always passes null); it is disposed on Unload.
    DecryptedBundleResource(
        std::shared_ptr<engine::content::AssetBundle> assetBundle, std::unique_ptr<std::istream> decryptedStream);

    // Null after Unload.
    std::shared_ptr<engine::content::AssetBundle> GetAssetBundle() override { return _assetBundle; }
    // Unloads the bundle with every object loaded from it and disposes the stream; a second call
    // does nothing.
    void Unload();

private:
    std::shared_ptr<engine::content::AssetBundle> _assetBundle;
    std::unique_ptr<std::istream> _decryptedStream;
};

} // namespace GameCore
