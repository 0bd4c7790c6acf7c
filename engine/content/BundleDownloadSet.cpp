/*
 * Keeps running downloads alive through shared pointers and takes an ended one out of the list
 * before passing its outcome on.
 */
#include "engine/content/BundleDownloadSet.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine::content {

std::shared_ptr<BundleDownload> BundleDownloadSet::Start(
    std::string url, const AssetBundleRequestOptions* options, BundleDownload::Done done)
{
    auto download = std::make_shared<BundleDownload>(std::move(url), options);
    BundleDownload* raw = download.get();
    running_.push_back(download);
    // Captures the raw pointer: a shared one would make the download own itself through its
    // callback, and destroying the set would not free it.
    raw->Start([this, raw, done = std::move(done)](BundleDownload::Outcome& outcome) {
        const auto it = std::find_if(
            running_.begin(), running_.end(), [raw](const auto& entry) { return entry.get() == raw; });
        if (it != running_.end()) {
            Engine::Current().Post([finished = std::move(*it)] { });
            running_.erase(it);
        }
        if (done) {
            done(outcome);
        }
    });
    return download;
}

} // namespace engine::content
