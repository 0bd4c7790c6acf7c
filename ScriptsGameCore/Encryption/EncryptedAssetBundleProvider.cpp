/*
 * Loads bundles for the content system by fetching their bytes, decrypting them in memory and
 * completing the provide handle with a DecryptedBundleResource. Provide picks the route from the
 * load info; local and web loads both go through Fetch and finish in a completion wrapped by
 * Guarded, which turns an exception into a failed load. A cached file that fails its check starts
 * over as a web load for the same request. Release later unloads the resource that
 * CompleteWithBundle created.
 */
#include "ScriptsGameCore/Encryption/EncryptedAssetBundleProvider.h"

#include <exception>
#include <memory>

#include "ScriptsGameCore/Encryption/DecryptedBundleResource.h"
#include "ScriptsGameCore/Encryption/EncryptionUtils.h"
#include "engine/content/AssetBundle.h"
#include "engine/content/ContentError.h"
#include "engine/content/ContentPaths.h"
#include "engine/content/ProvideHandle.h"
#include "engine/content/ResourceManager.h"
#include "engine/core/Log.h"

namespace GameCore {

using engine::Log;
using engine::content::AssetBundle;
using engine::content::BundleDownload;
using engine::content::BundleLoadInfo;
using engine::content::BundleLoadKind;
using engine::content::ProvideHandle;
using engine::content::ProviderError;

namespace {

constexpr std::string_view kTag = "[EncryptedAssetBundleProvider] ";

std::string Tagged(std::string_view text) { return std::string(kTag) + std::string(text); }

// An exception_ptr gives no direct access to its text, so the error is rethrown and caught here to
// read it.
std::string MessageOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

void CompleteWithBundle(const ProvideHandle& handle, std::shared_ptr<AssetBundle> bundle)
{
    // Declared as a pointer to the interface because Release asks std::any_cast for exactly this
    // type, and any_cast does not convert between shared_ptr types.
    std::shared_ptr<engine::content::IAssetBundleResource> resource
        = std::make_shared<DecryptedBundleResource>(std::move(bundle), nullptr);
    handle.Complete(resource, true, nullptr);
}

// Runs `step`; a failure is logged under `prefix` and completes the load as failed.
template<class Step> void Guarded(const ProvideHandle& handle, std::string_view prefix, Step&& step)
{
    try {
        step();
    } catch (...) {
        // Captured once, so the log line and the failed completion carry the same error.
        const std::exception_ptr error = std::current_exception();
        Log::Error(Tagged(prefix) + MessageOf(error));
        handle.Complete({}, false, error);
    }
}

// Initializing this constant runs Register during static initialization, before anyone asks for
// the provider by its id.
const bool kRegistered = [] {
    EncryptedAssetBundleProvider::Register();
    return true;
}();

} // namespace

void EncryptedAssetBundleProvider::Register()
{
    (void)kRegistered;
    engine::content::ResourceManager::RegisterProviderFactory(
        std::string(kProviderId), [] { return std::make_shared<EncryptedAssetBundleProvider>(); });
}

void EncryptedAssetBundleProvider::Provide(ProvideHandle& provideHandle)
{
    Log::Info(Tagged("Starting to provide: ") + std::string(provideHandle.Location().InternalId()));
    const BundleLoadInfo info = GetLoadInfo(provideHandle);
    Log::Info(Tagged("LoadType: ") + std::string(engine::content::BundleLoadKindName(info.kind))
        + ", TransformedPath: " + info.path);
    switch (info.kind) {
    case BundleLoadKind::Web:
        ProvideFromWeb(provideHandle, info.path);
        return;
    case BundleLoadKind::Local:
        ProvideFromLocalFile(provideHandle, info);
        return;
    case BundleLoadKind::None:
        break;
    }
    provideHandle.Fail(ProviderError("Invalid load type for encrypted bundle: " + info.path));
}

// There is no platform branch: each local load takes the web-request route below.
void EncryptedAssetBundleProvider::ProvideFromLocalFile(ProvideHandle& provideHandle, const BundleLoadInfo& info)
{
    Log::Info(Tagged("Loading local encrypted bundle: ") + info.path);
    ProvideFromLocalFileAndroid(provideHandle, info);
}

void EncryptedAssetBundleProvider::ProvideFromLocalFileAndroid(ProvideHandle& provideHandle, const BundleLoadInfo& info)
{
    Log::Info(Tagged("Reading the local file through a web request: ") + info.path);
    // Paths from content stay inside the package and the content cache, whatever reads them.
    const std::string filePath = engine::content::ContentPaths::ConfineToContentRoots(info.path).string();
    // The completion may run after this call has returned, so the handle, load info and path are
    // captured by value. It needs `this` for the cache check and the fallback to ProvideFromWeb.
    Fetch(provideHandle, filePath, false, [this, handle = provideHandle, info, filePath](BundleDownload::Outcome& outcome) {
        // The captured handle is const inside this lambda, while ProvideFromWeb takes a non-const
        // reference.
        ProvideHandle copy = handle;
        Guarded(handle, "Android failed to load: ", [&] {
            if (!outcome.ok) {
                throw ProviderError(
                    "Local bundle request failed: " + outcome.requestError + ", path: " + filePath);
            }
            if (outcome.bytes.empty()) {
                throw ProviderError("Downloaded data is null or empty from: " + filePath);
            }
            // Only bytes from the cache are checked. A non-empty result rejects them and sends the
            // load to the remote address; this step then returns without completing the handle,
            // because the web completion will do so.
            if (info.fromCache && !CheckCachedBytes(handle, outcome.bytes).empty()) {
                ProvideFromWeb(copy, info.remoteUrl);
                return;
            }
            ProcessEncryptedData(handle, std::move(outcome.bytes), filePath);
        });
    });
}

// Reports failure by throwing, so it has to be called inside Guarded, as the local completion
// does.
void EncryptedAssetBundleProvider::ProcessEncryptedData(
    const ProvideHandle& provideHandle, std::string encryptedData, const std::string& filePath)
{
    Log::Info(Tagged("Processing ") + std::to_string(encryptedData.size()) + " bytes from: " + filePath);
    if (AssetBundle::IsPlainBundle(encryptedData)) {
        Log::Warning(Tagged("File appears to be unencrypted AssetBundle, loading directly..."));
        // The bytes are passed without a move because they are still needed if this load fails:
        // data that only looks like a plain bundle falls through to decryption.
        if (auto bundle = AssetBundle::LoadFromMemory(encryptedData)) {
            CompleteWithBundle(provideHandle, std::move(bundle));
            Log::Info(Tagged("Successfully loaded unencrypted bundle: ") + filePath);
            return;
        }
    }
    // Decrypt may hand back its input after a cryptographic error, so a returned string does not
    // prove success; whether a bundle loads from it is the real test. Its EncryptionError passes
    // through to the caller's Guarded.
    auto bundle = AssetBundle::LoadFromMemory(EncryptionUtils::Decrypt(std::move(encryptedData)));
    if (!bundle) {
        throw ProviderError("Failed to load AssetBundle from decrypted data: " + filePath);
    }
    CompleteWithBundle(provideHandle, std::move(bundle));
    Log::Info(Tagged("Successfully loaded encrypted bundle: ") + filePath);
}

void EncryptedAssetBundleProvider::ProvideFromWeb(ProvideHandle& provideHandle, const std::string& url)
{
    Log::Info(Tagged("Loading web encrypted bundle: ") + url);
    // Unlike the local completion, this one uses no provider member and therefore does not capture
    // `this`.
    Fetch(provideHandle, url, true, [handle = provideHandle, url](BundleDownload::Outcome& outcome) {
        Guarded(handle, "Failed to load web bundle: ", [&] {
            if (!outcome.ok) {
                // A transfer failure carries the request's own text; a refused or uncachable
                // download says why.
                throw ProviderError(
                    "Web request failed: " + (outcome.requestError.empty() ? outcome.error : outcome.requestError));
            }
            // There is no plain-bundle test on this route. A plain bundle of 1000 bytes can still
            // load: 1000 leaves a remainder of 8 when divided by 16, so Decrypt returns the bytes
            // unchanged.
            auto bundle = AssetBundle::LoadFromMemory(EncryptionUtils::Decrypt(std::move(outcome.bytes)));
            if (!bundle) {
                throw ProviderError("Failed to load AssetBundle from decrypted web data: " + url);
            }
            CompleteWithBundle(handle, std::move(bundle));
            Log::Info(Tagged("Successfully loaded web encrypted bundle: ") + url);
        });
    });
}

void EncryptedAssetBundleProvider::Release(const engine::content::ResourceLocation& location, const std::any& asset)
{
    // The pointer form of any_cast gives null instead of throwing when the asset holds another
    // type, which leaves such assets to the base class below.
    const auto* resource = std::any_cast<std::shared_ptr<engine::content::IAssetBundleResource>>(&asset);
    if (resource && *resource) {
        // The interface offers no hint of which provider made the resource, so the concrete type
        // decides. Returning after Unload keeps the base release from handling the same bundle
        // again.
        if (auto* decrypted = dynamic_cast<DecryptedBundleResource*>(resource->get())) {
            decrypted->Unload();
            return;
        }
    }
    AssetBundleProvider::Release(location, asset);
}

} // namespace GameCore
