/*
 * Carries out the patch flow's requests to the engine, the web, the interpreter and the manager
 * singletons, so that PatchManager works with plain strings, tasks, handles and small result
 * structs. Functions that return a task await their operation and release it themselves, handing
 * back copied data. Those that return a handle only start the operation, and the caller has to
 * await and release it. Downloaded code passes through in steps: a label is resolved to locations,
 * each location is loaded to bytes, and the bytes go to the interpreter. No state is kept here
 * between calls.
 */
#include "Scripts/Manager/PatchPlatform.h"

#include <exception>
#include <utility>

#include "Scripts/Manager/OwnedHandle.h"
#include "ScriptsGameCore/Common/ExceptionLogManager.h"
#include "ScriptsGameCore/Common/ResolutionManager.h"
#include "ScriptsGameCore/Platform/AnalyticsManager.h"
#include "engine/content/BundleCache.h"
#include "engine/content/Content.h"
#include "engine/content/Hash128.h"
#include "engine/content/TextAsset.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/interpreter/Interpreter.h"
#include "engine/localization/LocalizationSettings.h"
#include "engine/sdk/PackagedFiles.h"
#include "engine/web/WebRequest.h"

namespace GameCore::patch_platform {

using engine::content::AsyncOperationHandle;
using engine::content::AsyncOperationStatus;
using engine::content::Content;
using engine::content::LocationList;

void TimeStart()
{
    // The instance is looked up on each call and may be null; the event is then dropped and the
    // patch flow is not disturbed.
    if (engine::Ref<AnalyticsManager> analytics = AnalyticsManager::Instance()) {
        analytics->TimeStart();
    }
}

void SendLoadingLogEvent(LoadingStep step, std::optional<std::string> extra)
{
    if (engine::Ref<AnalyticsManager> analytics = AnalyticsManager::Instance()) {
        analytics->SendLoadingLogEvent(step, extra);
    }
}

void SendLanguageEvent()
{
    if (engine::Ref<AnalyticsManager> analytics = AnalyticsManager::Instance()) {
        analytics->SendLanguageEvent();
    }
}

void CreateManagersAsync()
{
    // Neither creation is awaited, so a caller cannot count on either manager existing when this
    // returns. The functions here that use the exception log therefore test for null.
    Singleton<ExceptionLogManager>::CreateInstanceAsync();
    Singleton<ResolutionManager>::CreateInstanceAsync();
}

void InitializePackagedFiles() { engine::sdk::PackagedFiles::Initialize(); }

engine::Task<void> InitializeContent()
{
    OwnedHandle init(Content::InitializeAsync());
    co_await init.Get();
    init.Release();
}

engine::Task<void> InitializeLocalization()
{
    OwnedHandle init(engine::localization::LocalizationSettings::InitializationOperation());
    co_await init.Get();
    init.Release();
}

std::optional<std::string> SelectedLocaleCode()
{
    const engine::localization::Locale* locale = engine::localization::LocalizationSettings::SelectedLocale();
    // No selected locale gives an empty optional, which callers can tell apart from a locale code.
    if (!locale) {
        return std::nullopt;
    }
    return std::string(locale->Identifier().Code());
}

void SetGameFullVersion(const std::string& version)
{
    if (engine::Ref<ExceptionLogManager> log = ExceptionLogManager::Instance()) {
        log->SetGameFullVersion(version);
    }
}

void RecordException(const std::string& message, const std::string& stackTrace, const std::string& networkInterface)
{
    engine::Ref<ExceptionLogManager> log = ExceptionLogManager::TryGetInstance(false);
    // Without a log instance the exception is simply not recorded, so reporting an error does not
    // itself need the log to exist.
    if (!log) {
        return;
    }
    log->ExceptionLogCallback(message, stackTrace, engine::LogType::Exception, networkInterface, "", "", 0);
}

engine::Task<TextReply> GetText(std::string url)
{
    // The address is taken by value because a coroutine can outlive the caller's string; the copy
    // lives in the coroutine's own frame. The same holds for the label and location parameters
    // further down.
    engine::web::WebRequest request = engine::web::WebRequest::Get(std::move(url));
    request.SetTimeout(60);
    // Both limits have to be set before Send; they bound how long the reply may take and how large
    // it may grow.
    request.SetMaxBodySize(kMaxVersionRecordBytes);
    co_await request.Send();
    TextReply reply;
    const engine::web::WebRequestResult result = request.Result();
    // A failed request does not throw here. The reply is filled in either way, so the caller
    // checks succeeded and can log the result name, response code and error.
    reply.succeeded = result == engine::web::WebRequestResult::Success;
    reply.resultName = std::string(request.ResultName());
    reply.responseCode = request.ResponseCode();
    reply.error = request.Error();
    // The body is moved into the reply before Dispose, after which the request is no longer read.
    reply.body = request.TakeData();
    request.Dispose();
    co_return reply;
}

double RealtimeSinceStartup() { return engine::Time::RealtimeSinceStartup(); }

bool IsBundleCacheReady() { return engine::content::BundleCache::Current().Ready(); }

std::vector<std::string> CachedVersions(const std::string& bundleName)
{
    // A bundle with no cached version yields an empty list, which CheckBundleCachedStatus reads as
    // not in the cache.
    std::vector<std::string> out;
    for (const engine::content::CachedBundleVersion& version :
        engine::content::BundleCache::Current().GetCachedVersions(bundleName)) {
        out.push_back(version.hash.ToString());
    }
    return out;
}

std::string Hash128Text(std::string_view text) { return engine::content::Hash128::Compute(text).ToString(); }

AsyncOperationHandle<std::vector<std::string>> CheckForCatalogUpdates() { return Content::CheckForCatalogUpdates(); }

AsyncOperationHandle<> UpdateCatalogs(const std::vector<std::string>& catalogs)
{
    return Content::UpdateCatalogs(catalogs, true);
}

AsyncOperationHandle<> DownloadDependencies(const LocationList& locations)
{
    return Content::DownloadDependenciesAsync(locations);
}

// A plain function, so its address can be given to OwnedHandle together with the download. It does
// not release the handle; that remains a separate step.
void StopDownload(const AsyncOperationHandle<>& download) { Content::StopDownload(download); }

AsyncOperationHandle<> ClearDependencyCache(const LocationList& locations)
{
    return Content::ClearDependencyCacheAsync(locations);
}

engine::Task<LocationList> LocateTextAssets(std::string label)
{
    OwnedHandle lookup(
        Content::LoadResourceLocationsAsync(label, engine::content::ResourceTypeOf<engine::content::TextAsset>()));
    co_await lookup.Get();
    // Copied before Release, as the result belongs to the operation.
    LocationList locations = lookup->Result();
    lookup.Release();
    co_return locations;
}

engine::Task<LoadedBytes> LoadBytes(engine::content::ResourceLocationPtr location)
{
    OwnedHandle load(Content::LoadAssetAsync<engine::content::TextAsset>(location));
    co_await load.Get();
    LoadedBytes out;
    // Both conditions must hold: an operation that succeeds with a null asset is not reported as
    // loaded. The text is copied out before the release below, so the bytes do not depend on the
    // asset staying in memory.
    if (load->Status() == AsyncOperationStatus::Succeeded && load->Result()) {
        out.succeeded = true;
        out.bytes = load->Result()->Text();
    }
    load.Release();
    co_return out;
}

MetadataResult LoadMetadata(const std::string& bytes)
{
    // Held in one variable so that the mode passed to the interpreter and the mode name returned
    // for logging cannot differ.
    const auto mode = engine::interpreter::MetadataMode::SuperSet;
    const auto code = engine::interpreter::Interpreter::Get().LoadMetadata(bytes, mode);
    // A code other than OK comes back as a false first field with its name, leaving the caller to
    // decide whether to go on.
    return {code == engine::interpreter::MetadataResult::OK, std::string(engine::interpreter::MetadataModeName(mode)),
        std::string(engine::interpreter::MetadataResultName(code))};
}

void LoadModule(const std::string& bytes, const std::string& name)
{
    // The interpreter takes the name first, the reverse of this function's order. Both parameters
    // are strings, so swapping them would still compile.
    engine::interpreter::Interpreter::Get().LoadModule(name, bytes);
}

} // namespace GameCore::patch_platform
