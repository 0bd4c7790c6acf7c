#pragma once
// The provider of AES-encrypted bundles (display name "Encrypted Asset Bundle Provider"). The
// content build names it as the provider of encrypted groups; the content system creates it by
// that id (kProviderId) the first time such a bundle is loaded, so nothing registers it by hand.
//
// Local files (the package, or the bundle cache for a remote bundle fetched before) are read
// through the engine's web request; a file that begins with the plain-bundle signature and loads
// as a bundle is used as it is, anything else goes through EncryptionUtils::Decrypt. Bundles from
// the content server are fetched into the bundle cache as they are stored (encrypted, checked
// against the catalog's hash), reporting their bytes as they arrive, and always decrypted. A
// cryptographic error leaves the bytes as they were, so they may still load as a plain bundle;
// when no bundle results, the load fails with the reason. Every failure completes the load as
// failed; nothing is thrown out of a completion.
#include <any>
#include <string>
#include <string_view>

#include "engine/content/AssetBundleProvider.h"

namespace GameCore {

class EncryptedAssetBundleProvider : public engine::content::AssetBundleProvider {
public:
    static constexpr std::string_view kProviderId = "GameCore.EncryptedAssetBundleProvider";
    static constexpr std::string_view kDisplayName = "Encrypted Asset Bundle Provider";

    std::string_view ProviderId() const override { return kProviderId; }
    void Provide(engine::content::ProvideHandle& provideHandle) override;
    // A DecryptedBundleResource is unloaded with its objects; anything else goes to the standard
    // provider's release.
    void Release(const engine::content::ResourceLocation& location, const std::any& asset) override;

    // Makes the content system create this provider for its id (done once by this library's
    // static registration; callable again without harm).
    static void Register();

private:
    void ProvideFromLocalFile(engine::content::ProvideHandle& provideHandle, const engine::content::BundleLoadInfo& info);
    void ProvideFromLocalFileAndroid(
        engine::content::ProvideHandle& provideHandle, const engine::content::BundleLoadInfo& info);
    void ProvideFromWeb(engine::content::ProvideHandle& provideHandle, const std::string& url);
    static void ProcessEncryptedData(
        const engine::content::ProvideHandle& provideHandle, std::string encryptedData, const std::string& filePath);
};

} // namespace GameCore
