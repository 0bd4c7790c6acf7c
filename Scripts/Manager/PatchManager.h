#pragma once
// The launcher's driver: the manager component of the launch scene whose creation starts the
// whole start-up sequence. It prepares configuration, analytics, exception capture and the
// resolution manager, finds out where content lives (BundleInfo), checks the content server's
// version record, offers a forced update or an announcement, updates the catalog under the
// "patch_locker" guard, downloads the missing bundles with a stall timeout, and finally loads
// the downloaded code modules. It shows nothing itself: the patch screen (or the launcher's
// terminal presenter) follows it through the eight events below and answers its prompts with
// StartDownload and CancelDownload.
//
// Seven events are raised through a guarded call: a handler that throws is logged (and recorded
// by the exception log when one exists), the handlers after it are skipped, and the flow goes
// on as if it had returned. OnShowAnnouncement is called directly; an exception from its
// handler or routine is logged too, and the flow still ends in completion.
//
// Nothing is raised before the start-up routine's first wait, so a screen created in the same
// scene subscribes in time. Completion runs once per run whatever calls it: a second
// StartDownload, during or after a download, never reports or loads modules twice.
//
// All routines run on this component on the main thread and stop when it is destroyed or
// deactivated; nothing calls into a destroyed PatchManager.
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "Scripts/Manager/CatalogBackup.h"
#include "Scripts/Manager/EPatchingStatus.h"
#include "Scripts/Manager/PatchEvent.h"
#include "ScriptsGameCore/Common/GameVersion.h"
#include "ScriptsGameCore/Common/Singleton.h"
#include "engine/async/Task.h"
#include "engine/content/ResourceLocation.h"
#include "engine/core/ComponentRegistry.h"

namespace GameCore {

class PatchManager : public Singleton<PatchManager> {
public:
    // Above this many missing bytes the player is asked before the download starts.
    static constexpr std::int64_t kMinimalDownloadSize = 1048576;

    // Scene settings.
    // Skips the catalog update; bundles missing from the current catalog are still downloaded.
    bool disableRemoteUpdate = false;
    // Seconds without download progress after which the download counts as failed; 0 or less
    // switches the stall timeout off.
    float downloadTimeout = 0.0f;

    // (success, error when failed, needReboot); one-shot: the handler list is cleared before the
    // handlers run.
    PatchEvent<void(bool, const std::optional<std::string>&, bool)> OnPatchComplete;
    // Every change of the status; never for the initial Initializing.
    PatchEvent<void(EPatchingStatus)> OnPatchingStateChanged;
    // More than kMinimalDownloadSize bytes are missing: the flow waits for StartDownload or
    // CancelDownload. Raised only while it has handlers (else the download starts at once).
    PatchEvent<void(std::int64_t)> OnPromptDownload;
    // A download failed and its cache was cleared: the flow waits for StartDownload (a retry) or
    // CancelDownload. Raised only while it has handlers (else the flow restores and completes).
    PatchEvent<void()> OnPromptDownloadInterrupted;
    // Once per frame while the download runs: downloaded bytes, total bytes, fraction 0 to 1.
    PatchEvent<void(float, float, float)> OnDownloadProgress;
    // The server demands an application update; carries the new announcement's text, if any.
    // The run ends there.
    PatchEvent<void(const std::optional<std::string>&)> OnPromptForceUpdate;
    // The display text of the local version, once per start after the version check.
    PatchEvent<void(const std::string&)> OnGameVersionChanged;
    // A new announcement with text in the player's language; the flow waits for the routine the
    // (last) handler returns.
    PatchEvent<engine::Task<void>(std::string)> OnShowAnnouncement;

    // Starts the download (after the size prompt, or as a retry after an interruption).
    void StartDownload();
    // Restores the catalog from before the update, reloads it and completes.
    void CancelDownload();

    // The address to fetch and the text received (none when nothing came).
    class DownloadRequest {
    public:
        std::string url;
        std::optional<std::string> data;
    };

    EPatchingStatus patchingStatus() const { return _patchingStatus; }

    static void RegisterFields(engine::FieldTable<PatchManager>& table);

protected:
    void OnAwake() override;
    void Start() override { }

private:
    void SetPatchingStatus(EPatchingStatus status);

    // Calls the handlers; one that throws is logged and recorded and stops the rest.
    template<class... Params, class... Args>
    void SafeInvoke(const PatchEvent<void(Params...)>& handlers, Args&&... args);
    template<class... Params, class... Args>
    void InvokeGuarded(const typename PatchEvent<void(Params...)>::List& handlers, Args&&... args);
    void ReportHandlerException(const std::string& handlerName, const std::exception_ptr& error);

    // Start-up, version check and completion.
    engine::Task<void> InitializeAsync();
    engine::Task<void> LoadGameVersion();
    engine::Task<void> DownloadTextData(std::shared_ptr<DownloadRequest> request);
    engine::Task<void> WaitForBundleCache();
    bool CheckForceUpdate() const;
    bool HasNewAnnouncement() const;
    std::optional<std::string> AnnouncementKey() const;
    std::optional<std::string> GetAnnouncementContent() const;
    engine::Task<void> ShowAnnouncement();
    engine::Task<void> CompletePatching();
    engine::Task<void> LoadMetadataForAOTAssemblies();
    engine::Task<void> LoadAllModules();
    engine::Task<void> LoadModules(std::string label, bool metadata);

    // Catalog update and bundle download.
    engine::Task<void> UpdateCatalogsAsync();
    std::int64_t CalculateBundleSize(const engine::content::LocationList& locations) const;
    void CheckBundleCachedStatus(const engine::content::LocationList& locations) const;
    engine::Task<void> DownloadBundlesAsync();
    engine::Task<void> InternalDownloadBundlesAsync(engine::content::LocationList locations);
    engine::Task<void> CancelPatchingAsync();
    engine::Task<void> ReloadCatalogAsync();
    bool BackupCatalog();
    void RestoreCatalog();
    void ClearCatalogBackup();
    void Fail(std::string message);
    void FailModule(std::string message);

    EPatchingStatus _patchingStatus = EPatchingStatus::Initializing;
    bool _isDownloading = false;
    bool _isFailed = false;
    bool _isCanceled = false;
    bool _needReboot = false;
    std::optional<std::string> _errorMessage;
    std::optional<engine::content::LocationList> _remoteBundles;
    std::shared_ptr<GameVersion> _gameVer;
    std::shared_ptr<GameVersion> _remoteGameVer;
    // Set when completion starts; a later completion (a second StartDownload) does nothing.
    bool _isCompleting = false;
};

template<class... Params, class... Args>
void PatchManager::SafeInvoke(const PatchEvent<void(Params...)>& handlers, Args&&... args)
{
    InvokeGuarded<Params...>(*handlers.Snapshot(), std::forward<Args>(args)...);
}

template<class... Params, class... Args>
void PatchManager::InvokeGuarded(const typename PatchEvent<void(Params...)>::List& handlers, Args&&... args)
{
    for (const auto& entry : handlers) {
        try {
            entry.handler(args...);
        } catch (...) {
            ReportHandlerException(entry.name, std::current_exception());
            return;
        }
    }
}

} // namespace GameCore
