/*
 * Drives the start-up patch flow as chained routines. OnAwake reads the package and starts
 * InitializeAsync, which prepares the content system, picks the local version, fetches the remote
 * one and then moves on to the announcement, catalogs and bundle sizes. The chosen versions, the
 * failure flag and its message are members, so each step sees what earlier ones found. Most ways
 * out lead to CompletePatching, which loads the code modules and reports the result once; a forced
 * update or a download prompt ends the routine without it.
 */
#include "Scripts/Manager/PatchManager.h"

#include <exception>
#include <string>
#include <utility>

#include "Scripts/Common/BundleInfo.h"
#include "Scripts/Common/ResourceLocationSet.h"
#include "Scripts/Manager/PatchFormat.h"
#include "Scripts/Manager/PatchPlatform.h"
#include "ScriptsGameCore/Common/SaveFileConfigs.h"
#include "ScriptsGameCore/Common/VersionNumber.h"
#include "engine/async/Awaiters.h"
#include "engine/async/Routine.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/StackTrace.h"

GC_REGISTER_COMPONENT(GameCore::PatchManager)

namespace GameCore {

using engine::Log;
namespace platform = patch_platform;
using namespace patch_format;

namespace {

constexpr const char* kLastAnnouncementKey = "lastAnnouncement";

} // namespace

void PatchManager::RegisterFields(engine::FieldTable<PatchManager>& table)
{
    table.Inherit<Singleton<PatchManager>>();
    table.Field("disableRemoteUpdate", &PatchManager::disableRemoteUpdate);
    table.Field("downloadTimeout", &PatchManager::downloadTimeout);
}

// ----- events -------------------------------------------------------------------------------

void PatchManager::ReportHandlerException(const std::string& handlerName, const std::exception_ptr& error)
{
    Log::Exception(error);
    std::string stackTrace = ExceptionStackTrace(error);
    if (stackTrace.empty()) {
        // Only engine errors carry the stack of their throw site; the guarded call is the next best.
        stackTrace = engine::CaptureStackTrace(1);
    }
    // The handler's name ends the reported location: "ShowPrompt" gives
    // "PatchManager.SafeInvoke.ShowPrompt", while an empty name leaves the text ending at the dot.
    platform::RecordException(ExceptionMessage(error), stackTrace, "PatchManager.SafeInvoke." + handlerName);
}

void PatchManager::SetPatchingStatus(EPatchingStatus status)
{
    // Setting the current status again raises no event. The field is written before the event, so
    // a handler that reads it sees the new status. OnAwake sets Initializing directly and
    // therefore raises nothing.
    if (status == _patchingStatus) {
        return;
    }
    _patchingStatus = status;
    SafeInvoke(OnPatchingStateChanged, status);
}

// When OnPromptDownload has handlers, InitializeAsync returns after raising it. This starts the
// same DownloadBundlesAsync that it would otherwise have awaited itself.
void PatchManager::StartDownload() { engine::StartRoutine(*this, DownloadBundlesAsync()); }

void PatchManager::CancelDownload() { engine::StartRoutine(*this, CancelPatchingAsync()); }

// ----- start-up -----------------------------------------------------------------------------

void PatchManager::OnAwake()
{
    SaveFileConfigs::Init();
    platform::TimeStart();
    platform::CreateManagersAsync();
    // (The headless engine shows no developer console over the game; its log stays the player log.)
    _patchingStatus = EPatchingStatus::Initializing;
    try {
        platform::InitializePackagedFiles();
        BundleInfo::Initialize();
    } catch (const std::exception& error) {
        // A package without its settings, bundle list or version record cannot be patched; the
        // run still ends in completion, which says why, instead of waiting for ever.
        Log::Exception(error);
        Fail(std::string("The application package cannot be read: ") + error.what());
    }
    platform::SendLoadingLogEvent(platform::LoadingStep::awake_init, std::nullopt);
    // Started even after a failure above, because InitializeAsync is what turns the failure flag
    // into a completion that listeners hear of.
    engine::StartRoutine(*this, InitializeAsync());
}

engine::Task<void> PatchManager::InitializeAsync()
{
    platform::TimeStart();
    if (_isFailed) {
        co_await CompletePatching();
        co_return;
    }
    // Comes before the content system is initialized, so that it does not start from the catalog
    // of an unfinished update.
    RestoreCatalog();
    Log::Info("[PATCH] Initializing addressable...");
    co_await platform::InitializeContent();
    Log::Info("[PATCH] Initializing localization...");
    co_await platform::InitializeLocalization();
    platform::SendLoadingLogEvent(platform::LoadingStep::init_addressables, std::nullopt);
    // C++ forbids co_await inside a catch block, so the exception is kept here and the failure is
    // handled after the block, where CompletePatching can be awaited.
    std::exception_ptr versionError;
    try {
        co_await LoadGameVersion();
    } catch (...) {
        versionError = std::current_exception();
    }
    if (versionError) {
        Log::Exception(versionError);
        Fail("The local version record cannot be read: " + ExceptionMessage(versionError));
        co_await CompletePatching();
        co_return;
    }

    const std::string displayVersion = GameVersion::GetDisplayVersionStr(_gameVer);
    platform::SetGameFullVersion(displayVersion);
    SafeInvoke(OnGameVersionChanged, displayVersion);

    const bool forceUpdate = CheckForceUpdate();
    platform::TimeStart();
    platform::SendLoadingLogEvent(platform::LoadingStep::check_force_update, forceUpdate ? "True" : "False");
    // Asked before ShowAnnouncement, which stores the key and would turn the answer to false. The
    // forced update below passes on the text without storing the key, so the same announcement
    // still counts as new at the next start.
    const bool hasNewAnnouncement = HasNewAnnouncement();
    if (forceUpdate) {
        SafeInvoke(OnPromptForceUpdate, hasNewAnnouncement ? GetAnnouncementContent() : std::nullopt);
        // Ends the flow without CompletePatching: no modules are loaded and OnPatchComplete is not
        // raised on this path.
        co_return;
    }
    if (hasNewAnnouncement) {
        co_await ShowAnnouncement();
    }

    co_await WaitForBundleCache();

    // Cleared so that the test after the catalog step reflects that step alone.
    _isFailed = false;
    platform::TimeStart();
    if (!disableRemoteUpdate) {
        co_await UpdateCatalogsAsync();
    }
    platform::SendLoadingLogEvent(platform::LoadingStep::update_catalogs, std::nullopt);
    if (_isFailed) {
        co_await CompletePatching();
        co_return;
    }

    Log::Info("[PATCH] Update bundle info...");
    ResourceLocationSet remoteBundles;
    BundleInfo::GetRemoteBundles(remoteBundles);
    if (remoteBundles.Empty()) {
        co_await CompletePatching();
        co_return;
    }
    // Kept in a member because this routine may return at the prompt below, which ends the life of
    // the local set.
    _remoteBundles = remoteBundles.Items();
    const std::int64_t size = CalculateBundleSize(*_remoteBundles);
    Log::Info("[PATCH] Total size to download: " + GroupThousands(size) + " Bytes");
    // Above the threshold the player is asked if a handler is registered; without one the download
    // starts at once. A smaller size of 1 byte or more is downloaded without asking, and a size of
    // 0 goes straight to completion.
    if (size > kMinimalDownloadSize) {
        if (OnPromptDownload.Count() > 0) {
            SafeInvoke(OnPromptDownload, size);
            co_return;
        }
        co_await DownloadBundlesAsync();
        co_return;
    }
    if (size >= 1) {
        co_await DownloadBundlesAsync();
        co_return;
    }
    co_await CompletePatching();
}

engine::Task<void> PatchManager::WaitForBundleCache()
{
    // Measured on the real-time clock and checked once per frame. A cache that is ready at the
    // first check costs no frame at all.
    const double deadline = platform::RealtimeSinceStartup() + platform::kBundleCacheWaitSeconds;
    while (!platform::IsBundleCacheReady()) {
        if (platform::RealtimeSinceStartup() > deadline) {
            // The cache answers "not cached" while it is not ready, so going on only costs a
            // download that may not have been needed; waiting for ever would hang the start.
            Log::Error("[PATCH] The bundle cache is not ready after "
                + std::to_string(platform::kBundleCacheWaitSeconds) + " seconds; going on without it");
            co_return;
        }
        Log::Info("[PATCH] Waiting for cache ready...");
        co_await engine::NextFrame();
    }
}

// ----- version check ------------------------------------------------------------------------

engine::Task<void> PatchManager::LoadGameVersion()
{
    platform::TimeStart();
    std::shared_ptr<GameVersion> builtIn = GameVersion::GetBuiltInVersion();
    std::shared_ptr<GameVersion> patched = GameVersion::GetPatchedGameVerion();
    bool patchedIsOlder = false;
    if (patched && builtIn) {
        try {
            patchedIsOlder = *patched < *builtIn;
        } catch (const std::exception& error) {
            // A saved record that cannot be compared is as good as none.
            Log::Exception(error);
            patchedIsOlder = true;
        }
    }
    // The packaged record wins when nothing usable was saved or the saved one is older, as after
    // installing a newer package, and it is written over the saved one. Equal versions keep the
    // saved record.
    if (!patched || patchedIsOlder) {
        if (builtIn) {
            GameVersion::SaveGameVersion(*builtIn);
        }
        _gameVer = builtIn;
    } else {
        _gameVer = patched;
    }
    // Reached only when both records are missing. The caller catches this and ends the flow as
    // failed.
    if (!_gameVer) {
        throw engine::NullReferenceError("[PATCH] The package holds no readable game_version.json");
    }

    Log::Info("[PATCH] Local version is " + _gameVer->fullVersion());
    Log::Info("[PATCH] Checking for new version...");
    platform::SendLoadingLogEvent(platform::LoadingStep::load_game_version, std::nullopt);

    auto request = std::make_shared<DownloadRequest>();
    request->url = _gameVer->versionUrl();
    co_await DownloadTextData(request);
    // Without a reply _remoteGameVer stays null, which CheckForceUpdate, AnnouncementKey and
    // CompletePatching all take as having no remote version. A failed request is therefore not a
    // failed run.
    if (!request->data || request->data->empty()) {
        co_return;
    }
    try {
        _remoteGameVer = GameVersion::CreateFromJson(request->data);
        if (!_remoteGameVer) {
            throw GameVersionFileError("The remote version record holds no record");
        }
        Log::Info("[PATCH] Remote version is " + _remoteGameVer->fullVersion());
        // Only a newer remote version changes where patches come from; the record's own patchUrl
        // is used when TrySetPatchUrlByMode returns false. A record that is not newer is still
        // kept, so its forceUpdate flag and announcement count.
        if (*_remoteGameVer > *_gameVer) {
            if (!BundleInfo::TrySetPatchUrlByMode(*_remoteGameVer)) {
                BundleInfo::SetPatchUrl(_remoteGameVer->patchUrl);
            }
        }
    } catch (const std::exception& error) {
        Log::Error("Failed to parse GameVersion");
        Log::Exception(error);
    }
}

engine::Task<void> PatchManager::DownloadTextData(std::shared_ptr<DownloadRequest> request)
{
    platform::TimeStart();
    Log::Info("Get data from: " + request->url);
    platform::TextReply reply = co_await platform::GetText(request->url);
    platform::SendLoadingLogEvent(platform::LoadingStep::download_game_version, reply.resultName);
    if (!reply.succeeded) {
        Log::Error("Error downloading file from " + request->url + ": " + reply.error);
        Log::Error("HTTP Status Code: " + std::to_string(reply.responseCode));
        if (!reply.body.empty()) {
            Log::Error("Server Response (Error): " + reply.body);
        }
        co_return;
    }
    Log::Info("Successfully downloaded file from " + request->url);
    Log::Info("HTTP Status Code: " + std::to_string(reply.responseCode));
    // Filled only on success. The task itself returns nothing, so the caller recognizes a failure
    // by the missing data in the request they share.
    request->data = std::move(reply.body);
    Log::Info("Downloaded Text Content:\n" + *request->data);
}

bool PatchManager::CheckForceUpdate() const
{
    if (!_remoteGameVer || !_remoteGameVer->forceUpdate) {
        return false;
    }
    try {
        // The flag alone decides the answer. The two versions are parsed for the log line and to
        // reject a record whose version cannot be read.
        const VersionNumber remote = VersionNumber::Parse(_remoteGameVer->bundleVersion);
        const VersionNumber local = VersionNumber::Parse(_gameVer->bundleVersion);
        Log::Info("[PATCH] Force update check: remote=" + remote.ToString() + ", local=" + local.ToString());
    } catch (const std::exception& error) {
        // A record whose version is not a number is damaged; it must not lock the player out.
        Log::Error("[PATCH] Force update ignored: the bundle version is not a version number");
        Log::Exception(error);
        return false;
    }
    return true;
}

std::optional<std::string> PatchManager::AnnouncementKey() const
{
    if (!_remoteGameVer || _remoteGameVer->announcementVersion <= 0) {
        return std::nullopt;
    }
    return _remoteGameVer->bundleVersion + "." + std::to_string(_remoteGameVer->announcementVersion);
}

bool PatchManager::HasNewAnnouncement() const
{
    const std::optional<std::string> key = AnnouncementKey();
    if (!key) {
        return false;
    }
    const std::string last = engine::PlayerPrefs::GetString(kLastAnnouncementKey, "");
    try {
        // Parsed before the test for an empty stored key, so a damaged key is rejected on the
        // first run too.
        const VersionNumber current = VersionNumber::Parse(*key);
        if (last.empty()) {
            return true;
        }
        // Strictly greater, so the key that ShowAnnouncement stored last time does not count as
        // new again.
        return current > VersionNumber::Parse(last);
    } catch (const std::exception& error) {
        Log::Error(
            "[PATCH] Announcement skipped: \"" + *key + "\" or the stored \"" + last + "\" is not a version number");
        Log::Exception(error);
        return false;
    }
}

std::optional<std::string> PatchManager::GetAnnouncementContent() const
{
    if (!_remoteGameVer) {
        return std::nullopt;
    }
    // "en" stands in only when no locale is selected. Codes must match exactly, and a selected
    // language without an entry gives no text rather than the English one.
    const std::string code = platform::SelectedLocaleCode().value_or("en");
    for (const Announcement& entry : _remoteGameVer->announcement) {
        if (entry.language == code) {
            return entry.content;
        }
    }
    return std::nullopt;
}

engine::Task<void> PatchManager::ShowAnnouncement()
{
    const std::optional<std::string> key = AnnouncementKey();
    if (!_remoteGameVer || !key) {
        co_return;
    }
    // Stored before anything is shown, so an announcement with no text for this language, no
    // handler or a failing handler is not offered again at the next start.
    engine::PlayerPrefs::SetString(kLastAnnouncementKey, *key);
    engine::PlayerPrefs::Save();
    const std::optional<std::string> text = GetAnnouncementContent();
    // The loop below runs over this snapshot, so handlers may subscribe or unsubscribe while it is
    // being walked.
    const auto handlers = OnShowAnnouncement.Snapshot();
    if (!text || text->empty() || handlers->empty()) {
        co_return;
    }
    try {
        // Every handler is called; the flow waits for the routine of the last one, the others
        // run on their own beside it.
        engine::Task<void> last;
        // With three handlers, the first one's task is started as a separate routine when the
        // second is reached, the second's when the third is reached, and the third's is awaited
        // after the loop. A handler that returns an invalid task leaves nothing to start.
        for (const auto& entry : *handlers) {
            if (last.IsValid()) {
                engine::StartRoutine(*this, std::move(last));
            }
            last = entry.handler(*text);
        }
        if (last.IsValid()) {
            co_await std::move(last);
        }
    } catch (const std::exception& error) {
        Log::Error("[PATCH] The announcement handler failed; patching goes on");
        Log::Exception(error);
    }
}

// ----- completion and code modules ----------------------------------------------------------

engine::Task<void> PatchManager::CompletePatching()
{
    // Several paths can end here; the flag is set before the first wait, so a second call during
    // the module loading returns at once.
    if (_isCompleting) {
        Log::Info("[PATCH] Patching has already completed");
        co_return;
    }
    _isCompleting = true;
    ClearCatalogBackup();
    Log::Info(std::string("[PATCH] patching completed: success=") + (_isFailed ? "False" : "True")
        + ", reboot=" + (_needReboot ? "True" : "False"));
    // A failed or canceled run must not record the remote version, or the next start would take it
    // for the installed one. Saving before the modules load means that a module failure does not
    // hold the record back.
    if (!_isFailed && !_isCanceled && _remoteGameVer) {
        GameVersion::SaveGameVersion(*_remoteGameVer);
    }
    // The metadata pass finishes before the module pass begins, so it is in place when the modules
    // are loaded.
    co_await LoadMetadataForAOTAssemblies();
    co_await LoadAllModules();
    SetPatchingStatus(EPatchingStatus::Completed);
    if (OnPatchComplete.Count() == 0) {
        co_return;
    }
    const auto handlers = OnPatchComplete.Snapshot();
    // The list is emptied before the calls, so each handler hears of one completion, and one added
    // during the calls lands in the new list and is not called in this round.
    OnPatchComplete.Clear();
    const std::optional<std::string> error = _isFailed ? _errorMessage : std::nullopt;
    InvokeGuarded<bool, const std::optional<std::string>&, bool>(*handlers, !_isFailed, error, _needReboot);
}

engine::Task<void> PatchManager::LoadMetadataForAOTAssemblies() { return LoadModules("aot_module", true); }

engine::Task<void> PatchManager::LoadAllModules() { return LoadModules("module", false); }

// The label is taken by value because the coroutine keeps its own copy across waits; a reference
// to the caller's temporary string would dangle.
engine::Task<void> PatchManager::LoadModules(std::string label, bool metadata)
{
    platform::TimeStart();
    engine::content::LocationList locations = co_await platform::LocateTextAssets(label);
    for (const engine::content::ResourceLocationPtr& location : locations) {
        const std::string name = std::string(location->PrimaryKey()) + " (" + std::string(location->InternalId()) + ")";
        Log::Info("Load Module: " + name);
        platform::LoadedBytes loaded = co_await platform::LoadBytes(location);
        if (!loaded.succeeded) {
            Log::Error("Load Module Failed: " + name);
            FailModule("Load Module Failed: " + name);
            // One unreadable module does not stop the loop: the others are still loaded and each
            // failure is logged, though only the first can become the reported message.
            continue;
        }
        Log::Info("Load success: " + std::to_string(loaded.bytes.size()) + " bytes");
        try {
            if (metadata) {
                const platform::MetadataResult result = platform::LoadMetadata(loaded.bytes);
                Log::Info("LoadMetadataForAOTAssembly:" + std::string(location->PrimaryKey())
                    + ". mode:" + result.modeName + " ret:" + result.codeName);
                // Metadata loading reports a refusal in its result, while an exception from either
                // loader is caught below. Both end in FailModule, so the run counts as failed
                // either way.
                if (!result.succeeded) {
                    FailModule("LoadMetadataForAOTAssembly " + name + " failed: " + result.codeName);
                }
            } else {
                platform::LoadModule(loaded.bytes, std::string(location->PrimaryKey()));
            }
        } catch (const std::exception& error) {
            // A module the interpreter refuses is the gameplay's fault; the flow still ends in
            // completion and reports it.
            Log::Exception(error);
            FailModule(error.what());
        }
    }
    if (metadata) {
        platform::SendLoadingLogEvent(platform::LoadingStep::load_metadata_for_aot_assemblies, std::nullopt);
    } else {
        platform::SendLoadingLogEvent(platform::LoadingStep::load_all_modules, std::nullopt);
        platform::SendLanguageEvent();
    }
}

void PatchManager::Fail(std::string message)
{
    // Replaces any earlier message, so callers that must keep the first failure go through
    // FailModule.
    _isFailed = true;
    _errorMessage = std::move(message);
}

// The first failure of a run is the one reported; a module that fails after a failed download
// does not hide why the download failed.
void PatchManager::FailModule(std::string message)
{
    if (!_isFailed) {
        Fail(std::move(message));
    }
}

} // namespace GameCore
