#pragma once
// What the patch flow asks of the engine and of the framework's other managers, gathered in one
// place so that PatchManager reads as the flow itself: analytics steps, the exception log, the
// localization start-up, the version record's download, the bundle cache and the remote
// content operations, and the interpreter that runs the downloaded code modules.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ScriptsGameCore/Platform/GameLoadingStep.h"
#include "engine/async/Task.h"
#include "engine/content/AsyncOperationHandle.h"
#include "engine/content/ResourceLocation.h"

namespace GameCore::patch_platform {

using LoadingStep = GameLoadingStep;

// ----- analytics ----------------------------------------------------------------------------
void TimeStart();
void SendLoadingLogEvent(LoadingStep step, std::optional<std::string> extra);
void SendLanguageEvent();

// ----- managers and engine start-up ---------------------------------------------------------
// Starts the creation of the exception log and the resolution manager; neither is awaited.
void CreateManagersAsync();
void InitializePackagedFiles();
engine::Task<void> InitializeContent();
engine::Task<void> InitializeLocalization();
// The selected locale's code, or none when no locale is selected.
std::optional<std::string> SelectedLocaleCode();
void SetGameFullVersion(const std::string& version);
// Records a handler's exception with the exception log, when one exists (nothing is created).
void RecordException(const std::string& message, const std::string& stackTrace, const std::string& networkInterface);

// ----- the version record -------------------------------------------------------------------
struct TextReply {
    bool succeeded = false;
    std::string resultName;
    long responseCode = 0;
    std::string error;
    std::string body;
};
// A GET with a 60-second timeout; the body is bounded (kMaxVersionRecordBytes).
engine::Task<TextReply> GetText(std::string url);
inline constexpr std::uint64_t kMaxVersionRecordBytes = 4u << 20;

// ----- clock and bundle cache ---------------------------------------------------------------
double RealtimeSinceStartup();
bool IsBundleCacheReady();
// How long start-up waits for the bundle cache before it goes on without it.
inline constexpr float kBundleCacheWaitSeconds = 30.0f;
// The 128-bit hashes (32 hex characters) of the cached versions of the bundle.
std::vector<std::string> CachedVersions(const std::string& bundleName);
// The engine's 128-bit hash of a text, as 32 hex characters.
std::string Hash128Text(std::string_view text);

// ----- remote content -----------------------------------------------------------------------
engine::content::AsyncOperationHandle<std::vector<std::string>> CheckForCatalogUpdates();
engine::content::AsyncOperationHandle<> UpdateCatalogs(const std::vector<std::string>& catalogs);
engine::content::AsyncOperationHandle<> DownloadDependencies(const engine::content::LocationList& locations);
// Stops a download that is still running (its handle stays to be released).
void StopDownload(const engine::content::AsyncOperationHandle<>& download);
engine::content::AsyncOperationHandle<> ClearDependencyCache(const engine::content::LocationList& locations);

// ----- code modules -------------------------------------------------------------------------
// The locations of text (raw bytes) assets under `label`; the lookup handle is released.
engine::Task<engine::content::LocationList> LocateTextAssets(std::string label);
struct LoadedBytes {
    bool succeeded = false;
    std::string bytes;
};
// Loads the asset, copies its bytes and releases its handle.
engine::Task<LoadedBytes> LoadBytes(engine::content::ResourceLocationPtr location);
struct MetadataResult {
    bool succeeded = false;
    std::string modeName;
    std::string codeName;
};
MetadataResult LoadMetadata(const std::string& bytes);
// Raises the interpreter's error when the module does not load.
void LoadModule(const std::string& bytes, const std::string& name);

} // namespace GameCore::patch_platform
