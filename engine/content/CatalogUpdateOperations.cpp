/*
 * Compares the server's catalog hash with that of the loaded catalog, and replaces the catalog on
 * request. Both operations begin in Execute and go on in completion handlers, which turn an
 * exception into a failed operation. The update sends two requests in turn through the same
 * request_ and connection_: first the hash, kept in hash_, then the catalog that must match it.
 * The cached files and the locator list are left alone until the fetched text has been verified
 * and indexed.
 */
#include "engine/content/CatalogUpdateOperations.h"

#include <cctype>
#include <filesystem>

#include "engine/content/ContentCatalog.h"
#include "engine/content/ContentError.h"
#include "engine/content/ContentHash.h"
#include "engine/content/ContentPaths.h"
#include "engine/content/ContentSystem.h"
#include "engine/content/MainCatalogPaths.h"
#include "engine/json/FileIo.h"

namespace engine::content {

namespace fs = std::filesystem;
using engine::web::WebRequest;
using engine::web::WebRequestResult;

namespace {

MainCatalogPaths CurrentPaths()
{
    ContentSystem& system = ContentSystem::Current();
    // The settings are an optional that initialisation fills; dereferencing it empty would be
    // undefined.
    if (!system.Settings()) {
        throw CatalogError("Catalog updates need the content system initialised first");
    }
    return MainCatalogPaths::From(*system.Settings(), system.Manager());
}

// Lets a hash file end in a line break: "ab12\n" becomes "ab12". The casts matter because isspace
// is undefined for negative char values.
std::string Trimmed(std::string text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.pop_back();
    }
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) {
        ++start;
    }
    return text.substr(start);
}

// Builds the request without sending it, so the caller can subscribe to its completion before
// calling Send.
WebRequest StartFetch(const std::string& url, std::uint64_t maxBytes)
{
    WebRequest request = WebRequest::Get(url);
    request.SetMaxBodySize(maxBytes);
    request.SetTimeout(kCatalogRequestTimeout);
    return request;
}

std::string TakeHash(WebRequest& request)
{
    std::string hash = Trimmed(TakeCatalogReply(request, "catalog hash"));
    // Keeps an error page served as a successful reply from passing for a new, different hash.
    if (!ContentHash::IsHash128Hex(hash)) {
        throw CatalogError("The catalog hash from " + request.Url() + " is not a content hash");
    }
    return hash;
}

} // namespace

// Call this after the request has ended: a result other than Success throws, with the HTTP code
// added when it is not 0.
std::string TakeCatalogReply(WebRequest& request, const std::string& what)
{
    if (request.Result() != WebRequestResult::Success) {
        std::string message = "Cannot download the " + what + " from " + request.Url() + ": " + request.Error();
        if (request.ResponseCode() != 0) {
            message += " (HTTP " + std::to_string(request.ResponseCode()) + ")";
        }
        throw CatalogError(message);
    }
    return request.TakeData();
}

void CheckForCatalogUpdatesOperation::Execute()
{
    const MainCatalogPaths paths = CurrentPaths();
    // With no remote catalog configured, the check succeeds with an empty list instead of failing.
    if (paths.remoteHash.empty()) {
        Complete(std::vector<std::string> {}, true, nullptr);
        return;
    }
    request_ = StartFetch(paths.remoteHash, kMaxCatalogHashBytes);
    connection_ = request_.Completed([this] { HashFetched(); });
    request_.Send();
}

void CheckForCatalogUpdatesOperation::HashFetched()
{
    // Completing may drop the last outside reference; this one holds the operation until the
    // handler returns.
    auto keep = shared_from_this();
    try {
        const std::string remote = TakeHash(request_);
        const auto& main = ContentSystem::Current().MainCatalog();
        std::vector<std::string> ids;
        if (remote != main.hash) {
            ids.push_back(main.locatorId);
        }
        Complete(std::move(ids), true, nullptr);
    } catch (...) {
        CompleteWithError(std::current_exception());
    }
}

UpdateCatalogsOperation::UpdateCatalogsOperation(std::vector<std::string> catalogIds, bool cleanBundleCache)
    : catalogIds_(std::move(catalogIds)), cleanBundleCache_(cleanBundleCache)
{
}

void UpdateCatalogsOperation::Execute()
{
    const MainCatalogPaths paths = CurrentPaths();
    const auto& main = ContentSystem::Current().MainCatalog();
    // An empty list passes this loop, and the main catalog is updated all the same. One foreign id
    // refuses the whole update before a request is sent.
    for (const auto& id : catalogIds_) {
        if (id != main.locatorId) {
            throw CatalogError("No updatable catalog has the id \"" + id + "\"");
        }
    }
    if (paths.remoteHash.empty()) {
        throw CatalogError("The content settings name no remote catalog to update from");
    }
    if (paths.cachedCatalog.empty()) {
        throw CatalogError("The content settings name no cached catalog to write the update to");
    }
    request_ = StartFetch(paths.remoteHash, kMaxCatalogHashBytes);
    connection_ = request_.Completed([this] { HashFetched(); });
    request_.Send();
}

void UpdateCatalogsOperation::HashFetched()
{
    auto keep = shared_from_this();
    try {
        // The hash must be taken out first, since the next line overwrites the request that holds
        // it.
        hash_ = TakeHash(request_);
        request_ = StartFetch(CurrentPaths().remoteCatalog, kMaxCatalogBytes);
        connection_ = request_.Completed([this] { CatalogFetched(); });
        request_.Send();
    } catch (...) {
        CompleteWithError(std::current_exception());
    }
}

void UpdateCatalogsOperation::CatalogFetched()
{
    auto keep = shared_from_this();
    try {
        const MainCatalogPaths paths = CurrentPaths();
        const std::string url = request_.Url();
        const std::string text = TakeCatalogReply(request_, "catalog");
        // Hashes the text as received, without trimming. A catalog published between the two
        // requests fails here too, as hash_ then belongs to the older one.
        if (ContentHash::Hash128Hex(text) != hash_) {
            throw CatalogError("The catalog from " + url + " does not match its hash " + hash_);
        }
        // The destructor also runs when indexing or a later step throws, so the reader's memory is
        // released then as well.
        struct ReleaseAfterRead {
            ~ReleaseAfterRead() { ContentCatalog::ReleaseReaderMemory(); }
        } release;
        // Indexing before the writes means that a catalog which does not parse throws while the
        // cached files are still untouched.
        std::shared_ptr<IResourceLocator> locator = ContentCatalog::Index(
            text, [](std::string_view id) { return ContentPaths::ExpandTokens(id); }, url);

        // Both paths are checked before the first write, so a refused hash path leaves the cached
        // catalog as it was.
        const fs::path catalogFile = ContentPaths::ConfineToContentRoots(paths.cachedCatalog);
        const fs::path hashFile = ContentPaths::ConfineToContentRoots(paths.cachedHash);
        fs::create_directories(catalogFile.parent_path());
        fs::create_directories(hashFile.parent_path());
        engine::json::WriteFileAtomically(catalogFile, text);
        engine::json::WriteFileAtomically(hashFile, hash_);

        ContentSystem& system = ContentSystem::Current();
        auto& locators = system.Locators();
        // The new locator keeps the old one's position: [A, main, B] becomes [A, new, B]. If the
        // old one has expired or was removed from the list, the new one goes to the end.
        const auto old = system.MainCatalog().locator.lock();
        const auto at = old ? std::find(locators.begin(), locators.end(), old) : locators.end();
        if (at != locators.end()) {
            *at = locator;
        } else {
            locators.push_back(locator);
        }
        system.SetMainCatalog(locator, catalogFile.string());
        if (cleanBundleCache_) {
            system.ScheduleBundleCacheClean();
        }
        Complete(std::vector<std::shared_ptr<IResourceLocator>> {locator}, true, nullptr);
    } catch (...) {
        CompleteWithError(std::current_exception());
    }
}

} // namespace engine::content
