// The operations of PatchManager that change content on the device: the catalog update under
// the catalog guard, the catalog reload, the size of what is missing, the bundle download with
// its stall timeout, the failure paths, retry and cancel.
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include "Scripts/Common/BundleInfo.h"
#include "Scripts/Manager/OwnedHandle.h"
#include "Scripts/Manager/PatchFormat.h"
#include "Scripts/Manager/PatchManager.h"
#include "Scripts/Manager/PatchPlatform.h"
#include "engine/async/Awaiters.h"
#include "engine/async/Routine.h"
#include "engine/content/AssetBundleRequestOptions.h"
#include "engine/content/Content.h"
#include "engine/core/Log.h"

namespace GameCore {

using engine::Log;
using engine::content::AsyncOperationStatus;
using engine::content::Content;
using engine::content::LocationList;
namespace platform = patch_platform;
using namespace patch_format;

// ----- catalog guard ------------------------------------------------------------------------

bool PatchManager::BackupCatalog() { return CatalogBackup::FromBundleInfo().Backup(); }

// The guard is built anew from BundleInfo on each call, so this component holds no backup object
// between the update and a later restore.
void PatchManager::RestoreCatalog() { CatalogBackup::FromBundleInfo().Restore(); }

void PatchManager::ClearCatalogBackup() { CatalogBackup::FromBundleInfo().Clear(); }

// ----- catalog update -----------------------------------------------------------------------

engine::Task<void> PatchManager::UpdateCatalogsAsync()
{
    Log::Info("[PATCH] Checking catalog updates...");
    SetPatchingStatus(EPatchingStatus::UpdatingCatalogs);
    OwnedHandle check(platform::CheckForCatalogUpdates());
    co_await check.Get();
    if (check->Status() != AsyncOperationStatus::Succeeded) {
        // The message is copied out before Release, since the log line below still needs it once
        // the handle is gone.
        const std::string message = ExceptionMessage(check->OperationException());
        Fail(message);
        check.Release();
        Log::Info("[PATCH] CheckForCatalogUpdates Failed: " + message);
        co_return;
    }
    const std::vector<std::string> catalogs = check->Result();
    check.Release();
    // An empty list ends the update without touching the failure flag and before any backup is
    // made, so the flow carries on with the catalog already loaded.
    if (catalogs.empty()) {
        Log::Info("[PATCH] No catalog updates found");
        co_return;
    }
    // The backup has to exist before UpdateCatalogs may change anything, because RestoreCatalog on
    // the failure and cancel paths has nothing else to put back. Without one the update is not
    // begun.
    if (!BackupCatalog()) {
        _isFailed = true;
        Log::Info("[PATCH] Failed to backup catalog");
        co_return;
    }
    Log::Info("[PATCH] Updating catalogs...");
    OwnedHandle update(platform::UpdateCatalogs(catalogs));
    co_await update.Get();
    if (update->Status() != AsyncOperationStatus::Succeeded) {
        const std::string message = ExceptionMessage(update->OperationException());
        Fail(message);
        Log::Info("[PATCH] UpdateCatalogs Failed: " + message);
        update.Release();
        // Whatever the failed update left on disk, the pair from before goes back before
        // completion forgets the backup; the loaded catalog is still the one from before.
        RestoreCatalog();
        co_return;
    }
    update.Release();
}

engine::Task<void> PatchManager::ReloadCatalogAsync()
{
    // Picks the cached catalog when its path is set and the file exists, otherwise catalog.json
    // under the runtime path. Callers that undo an update must run RestoreCatalog first, or this
    // would load the updated file again.
    platform::TimeStart();
    const std::string cached = BundleInfo::catalogCache();
    // The error_code overload of exists does not throw; a path that cannot be examined counts as
    // absent and leads to the fallback below.
    std::error_code ignored;
    const std::string path = !cached.empty() && std::filesystem::exists(cached, ignored)
        ? cached
        : Content::RuntimePath() + "/catalog.json";
    Log::Info("[PATCH] Clear resource locators...");
    // The old locators go before the load, so entries of the updated catalog do not stay
    // registered beside those of the reloaded one.
    Content::ClearResourceLocators();
    Log::Info("[PATCH] Reload catalog: " + path);
    OwnedHandle load(Content::LoadContentCatalogAsync(path));
    co_await load.Get();
    // Sent ahead of the status check, so the event reports a failed reload as well as a successful
    // one.
    platform::SendLoadingLogEvent(platform::LoadingStep::reload_catalog, StatusName(load->Status()));
    if (load->Status() == AsyncOperationStatus::Failed) {
        const std::string message = ExceptionMessage(load->OperationException());
        Fail(message);
        // The locators were cleared above and no catalog has replaced them, so this run cannot
        // simply go on with the earlier content. The flag travels to the completion event as
        // needReboot.
        _needReboot = true;
        load.Release();
        Log::Error("[PATCH] ReloadCatalog Failed: " + message);
        co_return;
    }
    const std::string id = load->Result() ? load->Result()->LocatorId() : std::string();
    Log::Info("[PATCH] locator ID " + id + " " + platform::Hash128Text(id));
    load.Release();
}

// ----- size ---------------------------------------------------------------------------------

std::int64_t PatchManager::CalculateBundleSize(const LocationList& locations) const
{
    // This call only writes to the log; the sum below does not depend on it.
    CheckBundleCachedStatus(locations);
    const engine::content::ResourceManager& manager = Content::GetResourceManager();
    std::int64_t size = 0;
    for (const engine::content::ResourceLocationPtr& location : locations) {
        // A location without size data adds nothing to the total, so the result covers only the
        // entries whose size can be computed.
        if (location->SizeData()) {
            size += manager.ComputeSize(*location);
        }
    }
    return size;
}

void PatchManager::CheckBundleCachedStatus(const LocationList& locations) const
{
    for (const engine::content::ResourceLocationPtr& location : locations) {
        // Locations whose data is not bundle request options have no bundle name to look up, so
        // they are passed over without a log line.
        const auto* options = location->DataAs<engine::content::AssetBundleRequestOptions>();
        if (!options) {
            continue;
        }
        const std::vector<std::string> versions = platform::CachedVersions(options->BundleName());
        if (versions.empty()) {
            Log::Info("Bundle not found in cache: " + std::string(location->PrimaryKey()));
            continue;
        }
        Log::Info("Bundle found in cache: " + std::string(location->PrimaryKey()) + " (CRC "
            + std::to_string(options->Crc()) + ")");
        for (const std::string& version : versions) {
            Log::Info("  Version: " + version);
        }
    }
}

// ----- download -----------------------------------------------------------------------------

engine::Task<void> PatchManager::DownloadBundlesAsync()
{
    if (_isCompleting) {
        // Patching has ended; a late retry or a double press has nothing left to do.
        Log::Info("[PATCH] Patching has already completed");
        co_return;
    }
    // With no list of bundles there is nothing to fetch, and the call goes straight to completion.
    if (!_remoteBundles) {
        co_await CompletePatching();
        co_return;
    }
    if (_isDownloading) {
        // The running download reports its own outcome; this call only waits for it, so the
        // failure handling and the completion run once.
        platform::SendLoadingLogEvent(platform::LoadingStep::download_bundles, "PreviousDownloadIsNotCompleted");
        while (_isDownloading) {
            co_await engine::NextFrame();
        }
        co_return;
    }
    // Cleared for each attempt; otherwise a retry that succeeds would still be handled as the
    // failure before it.
    _isFailed = false;
    // The routine takes its own copy of the list. The member stays filled because the cache
    // clearing below and a later retry both need it.
    co_await InternalDownloadBundlesAsync(*_remoteBundles);

    if (_isFailed) {
        Log::Warning("[PATCH] Download failed, clearing download cache...");
        // Covers the whole list, not just the bundle that failed, and it is awaited before the
        // prompt so that a retry cannot start while the cache is still being cleared.
        OwnedHandle clear(platform::ClearDependencyCache(*_remoteBundles));
        co_await clear.Get();
        // A failed clearing is only logged. The player still gets the prompt, or the flow still
        // restores and completes.
        if (clear->Status() == AsyncOperationStatus::Failed) {
            Log::Warning("[PATCH] Fail to clear download cache: " + ExceptionMessage(clear->OperationException()));
        } else {
            Log::Warning("[PATCH] Download cache is cleared.");
        }
        clear.Release();
        if (OnPromptDownloadInterrupted.Count() > 0) {
            // Returns without completing: _remoteBundles is still set and _isDownloading is
            // already false, which is the state a new call needs to download again.
            SafeInvoke(OnPromptDownloadInterrupted);
            co_return;
        }
        // The order matters: the files go back first, then the catalog is loaded from them, and
        // completion comes last so that it works with the restored content.
        RestoreCatalog();
        co_await ReloadCatalogAsync();
        co_await CompletePatching();
        co_return;
    }
    _remoteBundles.reset();
    co_await CompletePatching();
}

engine::Task<void> PatchManager::InternalDownloadBundlesAsync(LocationList locations)
{
    // Reports its outcome through _isFailed, which the caller reads after the wait.
    platform::TimeStart();
    Log::Info("[PATCH] Start download remote bundles...");
    SetPatchingStatus(EPatchingStatus::UpdatingBundles);
    // Each return below must clear this flag again, because a second DownloadBundlesAsync call
    // loops until it is false.
    _isDownloading = true;
    OwnedHandle download(platform::DownloadDependencies(locations), &platform::StopDownload);
    if (!download->IsValid()) {
        _isDownloading = false;
        Fail("DownloadDependenciesAsync operation is invalid");
        Log::Error("[PATCH] DownloadDependenciesAsync Failed: " + *_errorMessage);
        platform::SendLoadingLogEvent(platform::LoadingStep::download_bundles, "InvalidOp");
        co_return;
    }

    // The timeout measures silence, not total duration. With downloadTimeout at 30 and the last
    // new bytes seen at second 5, the download fails on the first pass after second 35, however
    // long it had been running before.
    double lastArrival = platform::RealtimeSinceStartup();
    std::int64_t mostDownloaded = 0;
    bool timedOut = false;
    while (!download->IsDone()) {
        const engine::content::DownloadStatus status = download->GetDownloadStatus();
        if (downloadTimeout > 0) {
            const double now = platform::RealtimeSinceStartup();
            // Only a new highest count restarts the clock. If the count goes from 500 to 300 and
            // back to 500, none of that is progress, since 500 was already reached.
            if (status.DownloadedBytes > mostDownloaded) {
                mostDownloaded = status.DownloadedBytes;
                lastArrival = now;
            } else if (now - lastArrival > downloadTimeout) {
                timedOut = true;
                break;
            }
        }
        // The event carries floats, so byte counts above 16,777,216 may be rounded; they suit a
        // display, not exact comparison. A download that finishes during the wait leaves the loop
        // without another event, so handlers cannot count on seeing a fraction of 1.
        SafeInvoke(OnDownloadProgress, static_cast<float>(status.DownloadedBytes),
            static_cast<float>(status.TotalBytes), status.Percent());
        co_await engine::NextFrame();
        // The handle can become invalid during the frame just waited. Leaving here keeps the loop
        // condition from asking an invalid handle whether it is done; the check after the loop
        // turns this into a failure.
        if (!download->IsValid()) {
            break;
        }
    }

    if (!download->IsValid()) {
        _isDownloading = false;
        Fail("DownloadDependenciesAsync operation is invalid");
        platform::SendLoadingLogEvent(platform::LoadingStep::download_bundles, "InvalidOpAfterWait");
        co_return;
    }
    if (timedOut) {
        Fail("Download timeout after " + FloatText(downloadTimeout) + "s");
        Log::Error("[PATCH] " + *_errorMessage);
        platform::SendLoadingLogEvent(platform::LoadingStep::download_bundles, "TimeOut");
        // Stopped before the handle goes, so that a retry never runs beside this download.
        platform::StopDownload(download.Get());
    } else {
        platform::SendLoadingLogEvent(platform::LoadingStep::download_bundles, StatusName(download->Status()));
        if (download->Status() == AsyncOperationStatus::Failed) {
            std::string message = ExceptionMessage(download->OperationException());
            // An operation may fail without any text, and this gives the log and the recorded
            // error something to show.
            if (message.empty()) {
                message = "Unknown download error";
            }
            Fail(message);
            Log::Error("[PATCH] DownloadDependenciesAsync Failed: " + message);
        } else if (download->Status() == AsyncOperationStatus::Succeeded) {
            Log::Info("[PATCH] Download " + GroupThousands(download->GetDownloadStatus().TotalBytes) + " Bytes");
        }
    }
    download.Release();
    _isDownloading = false;
}

engine::Task<void> PatchManager::CancelPatchingAsync()
{
    // After completion has begun, restoring and reloading would change the catalog underneath it,
    // so a late cancel does nothing.
    if (_isCompleting) {
        Log::Info("[PATCH] Patching has already completed");
        co_return;
    }
    _isCanceled = true;
    RestoreCatalog();
    // A failed reload does not stop the cancel: it records the error and sets _needReboot, and
    // completion still runs.
    co_await ReloadCatalogAsync();
    co_await CompletePatching();
}

} // namespace GameCore
