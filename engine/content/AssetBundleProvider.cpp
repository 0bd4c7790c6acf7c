/*
 * Turns a bundle location into a loaded bundle and delivers it through the provide handle. Provide
 * asks GetLoadInfo whether the location resolves to a local file, a web address or nothing, then
 * hands over to ProvideLocal or ProvideWeb; a cached file that fails its check crosses from the
 * first path to the second. Either path ends by completing the handle with an AssetBundleResource
 * or failing it with a message. Release later takes that same resource back and unloads it.
 */
#include "engine/content/AssetBundleProvider.h"

#include "engine/content/AssetBundleRequestOptions.h"
#include "engine/content/BundleCache.h"
#include "engine/content/ContentError.h"
#include "engine/content/ContentPaths.h"
#include "engine/content/Hash128.h"
#include "engine/content/ProvideHandle.h"
#include "engine/core/Log.h"
#include "engine/json/FileIo.h"

namespace engine::content {

std::string_view BundleLoadKindName(BundleLoadKind kind)
{
    switch (kind) {
    case BundleLoadKind::Local:
        return "Local";
    case BundleLoadKind::Web:
        return "Web";
    case BundleLoadKind::None:
        break;
    }
    return "None";
}

void AssetBundleResource::Unload()
{
    if (!bundle_) {
        return;
    }
    bundle_->Unload(true);
    // From here on GetAssetBundle returns null, also for others that still hold this resource.
    bundle_.reset();
}

BundleLoadInfo AssetBundleProvider::GetLoadInfo(const ProvideHandle& handle)
{
    BundleLoadInfo info;
    info.path = handle.TransformInternalId();
    if (info.path.empty()) {
        return info;
    }
    if (!IsRemoteUrl(info.path)) {
        info.kind = BundleLoadKind::Local;
        return info;
    }
    info.kind = BundleLoadKind::Web;
    // Kept apart because path may be replaced by the cached file below, and ProvideLocal needs the
    // address again when the cached bytes fail their check.
    info.remoteUrl = info.path;
    const auto* options = handle.Location().DataAs<AssetBundleRequestOptions>();
    const auto hash = options ? Hash128::Parse(options->Hash()) : std::nullopt;
    // A set hash implies that options is not null. Without options, with a hash that does not
    // parse or with an invalid bundle name, the cache is not asked and the load stays a web load.
    if (hash && BundleCache::IsValidBundleName(options->BundleName())) {
        if (auto cached = BundleCache::Current().CachedPath(options->BundleName(), *hash)) {
            info.kind = BundleLoadKind::Local;
            info.path = cached->string();
            info.fromCache = true;
        }
    }
    return info;
}

std::string AssetBundleProvider::CheckCachedBytes(const ProvideHandle& handle, std::string_view bytes)
{
    const auto* options = handle.Location().DataAs<AssetBundleRequestOptions>();
    // With no options there is nothing to check against, so an empty result here means unchecked,
    // not verified.
    if (!options) {
        return {};
    }
    std::string wrong = BundleDownload::Verify(bytes, *options);
    if (wrong.empty()) {
        return {};
    }
    if (const auto hash = Hash128::Parse(options->Hash())) {
        BundleCache::Current().Remove(options->BundleName(), *hash);
    }
    Log::Warning("The cached bundle \"" + options->BundleName() + "\" failed its check (" + wrong
        + "); it is dropped and fetched again");
    return wrong;
}

void AssetBundleProvider::Provide(ProvideHandle& handle)
{
    const BundleLoadInfo info = GetLoadInfo(handle);
    switch (info.kind) {
    case BundleLoadKind::Local:
        ProvideLocal(handle, info);
        return;
    case BundleLoadKind::Web:
        ProvideWeb(handle, info.path);
        return;
    case BundleLoadKind::None:
        break;
    }
    handle.Fail(
        ProviderError("Bundle \"" + std::string(handle.Location().PrimaryKey()) + "\" has no path to load from"));
}

void AssetBundleProvider::ProvideLocal(ProvideHandle& handle, const BundleLoadInfo& info)
{
    // Cached files are confined like package files, and the reads below use this result, not
    // info.path.
    const auto file = ContentPaths::ConfineToContentRoots(info.path);
    std::string whyNot;
    std::shared_ptr<AssetBundle> bundle;
    if (info.fromCache) {
        // The file is read once, so the bytes that were checked are the very bytes that get
        // loaded.
        std::string bytes = engine::json::ReadFile(file);
        if (!CheckCachedBytes(handle, bytes).empty()) {
            ProvideWeb(handle, info.remoteUrl);
            return;
        }
        bundle = AssetBundle::LoadFromMemory(std::move(bytes), &whyNot);
    } else {
        bundle = AssetBundle::LoadFromFile(file, &whyNot);
    }
    if (!bundle) {
        handle.Fail(BundleError("Failed to load bundle \"" + std::string(handle.Location().PrimaryKey()) + "\" from "
            + file.generic_string() + ": " + whyNot));
        return;
    }
    // The declared pointer type matters: Release looks for exactly this type in the std::any, and
    // any_cast does not convert from a pointer to the derived class.
    std::shared_ptr<IAssetBundleResource> resource = std::make_shared<AssetBundleResource>(std::move(bundle));
    handle.Complete(resource, true, nullptr);
}

void AssetBundleProvider::Fetch(ProvideHandle& handle, const std::string& url, bool checked, BundleDownload::Done done)
{
    // An unchecked fetch gives the download no options and reports a total of 0 bytes, as does a
    // location without options.
    const auto* options = checked ? handle.Location().DataAs<AssetBundleRequestOptions>() : nullptr;
    std::weak_ptr<BundleDownload> download = downloads_.Start(url, options, std::move(done));
    const std::int64_t expected = options ? options->BundleSize() : 0;
    // The callback holds the download weakly, so asking for progress does not prolong its life.
    // While it runs, 400 bytes of an expected 1000 are reported as 400 and 1000; once it is gone,
    // the count is 0 of 1000.
    handle.SetDownloadProgressCallback([download, expected] {
        DownloadStatus status;
        status.TotalBytes = expected;
        if (const auto running = download.lock()) {
            status.DownloadedBytes = static_cast<std::int64_t>(running->DownloadedBytes());
        }
        return status;
    });
}

void AssetBundleProvider::ProvideWeb(ProvideHandle& handle, const std::string& url)
{
    // The lambda keeps its own copy of the handle, since the reference passed in may not outlive
    // Provide.
    Fetch(handle, url, true, [handle](BundleDownload::Outcome& outcome) {
        if (!outcome.ok) {
            handle.Fail(BundleError(outcome.error));
            return;
        }
        std::string whyNot;
        auto bundle = AssetBundle::LoadFromMemory(std::move(outcome.bytes), &whyNot);
        if (!bundle) {
            handle.Fail(BundleError(
                "Failed to load bundle \"" + std::string(handle.Location().PrimaryKey()) + "\" from the web: " + whyNot));
            return;
        }
        std::shared_ptr<IAssetBundleResource> resource = std::make_shared<AssetBundleResource>(std::move(bundle));
        handle.Complete(resource, true, nullptr);
    });
}

void AssetBundleProvider::Release(const ResourceLocation& /*location*/, const std::any& asset)
{
    const auto* resource = std::any_cast<std::shared_ptr<IAssetBundleResource>>(&asset);
    if (!resource || !*resource) {
        return;
    }
    // Resources of other classes behind the interface are left alone.
    if (auto* standard = dynamic_cast<AssetBundleResource*>(resource->get())) {
        standard->Unload();
    }
}

} // namespace engine::content
