/*
 * Holds a loaded bundle together with its optional backing stream and releases both on Unload.
 */
#include "ScriptsGameCore/Encryption/DecryptedBundleResource.h"

namespace GameCore {

DecryptedBundleResource::DecryptedBundleResource(
    std::shared_ptr<engine::content::AssetBundle> assetBundle, std::unique_ptr<std::istream> decryptedStream)
    : _assetBundle(std::move(assetBundle)), _decryptedStream(std::move(decryptedStream))
{
}

void DecryptedBundleResource::Unload()
{
    if (!_assetBundle) {
        return;
    }
    // The bundle goes first, since the stream may still back it until then.
    _assetBundle->Unload(true);
    _assetBundle.reset();
    _decryptedStream.reset();
}

} // namespace GameCore
