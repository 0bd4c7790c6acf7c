#pragma once
// The downloads a provider has running, owned by it: a provider lives as long as its engine's
// content system, so a download never calls back into a provider that is gone, and destroying
// the set aborts whatever still runs. A finished download leaves the set before its callback
// runs and is destroyed from the work queue afterwards (not inside its own completion).
#include <memory>
#include <string>
#include <vector>

#include "engine/content/BundleDownload.h"

namespace engine::content {

class BundleDownloadSet {
public:
    BundleDownloadSet() = default;
    BundleDownloadSet(const BundleDownloadSet&) = delete;
    BundleDownloadSet& operator=(const BundleDownloadSet&) = delete;

    // Starts fetching `url` (see BundleDownload for what `options` adds); `done` runs once on the
    // main thread. The pointer is for progress reads; hold it weakly.
    std::shared_ptr<BundleDownload> Start(std::string url, const AssetBundleRequestOptions* options,
        BundleDownload::Done done);
    std::size_t RunningCount() const { return running_.size(); }

private:
    std::vector<std::shared_ptr<BundleDownload>> running_;
};

} // namespace engine::content
