#pragma once
// The two operations behind Content::CheckForCatalogUpdates and Content::UpdateCatalogs.
//
// The check fetches the main catalog's hash from the content server and compares it with the
// hash of the main catalog loaded now: a different one yields the main catalog's locator id, an
// equal one an empty list. The update fetches the hash and the catalog, refuses a catalog that
// does not match its hash or does not parse, writes catalog and hash over the cached ones (each
// through a temporary file and a rename, the catalog first: a stop in between leaves a catalog
// that fails its hash and is not used), and puts the new locator in the old one's place.
// Neither changes anything on failure.
#include <memory>
#include <string>
#include <vector>

#include "engine/content/AsyncOperationBase.h"
#include "engine/core/Connection.h"
#include "engine/web/WebRequest.h"

namespace engine::content {

class IResourceLocator;

// Bounds on what the server may send: a hash is 32 characters, a catalog of a large game some
// tens of megabytes.
inline constexpr std::uint64_t kMaxCatalogHashBytes = 1024;
inline constexpr std::uint64_t kMaxCatalogBytes = 512ull << 20;
// Seconds a catalog request may take before it counts as failed.
inline constexpr int kCatalogRequestTimeout = 60;

class CheckForCatalogUpdatesOperation final : public AsyncOperationBase {
public:
    std::string DebugName() const override { return "CheckForCatalogUpdates"; }

protected:
    void Execute() override;

private:
    void HashFetched();

    std::string url_;
    engine::web::WebRequest request_ = engine::web::WebRequest::Get({});
    Connection connection_;
};

class UpdateCatalogsOperation final : public AsyncOperationBase {
public:
    UpdateCatalogsOperation(std::vector<std::string> catalogIds, bool cleanBundleCache);
    std::string DebugName() const override { return "UpdateCatalogs"; }

protected:
    void Execute() override;

private:
    void HashFetched();
    void CatalogFetched();

    std::vector<std::string> catalogIds_;
    bool cleanBundleCache_;
    std::string hash_;
    engine::web::WebRequest request_ = engine::web::WebRequest::Get({});
    Connection connection_;
};

// The text of a finished request, or throws CatalogError naming `what` and the address.
std::string TakeCatalogReply(engine::web::WebRequest& request, const std::string& what);

} // namespace engine::content
