/*
 * Turns a list of locations into a queue of remote bundle downloads and sees it through to a
 * single completion. Execute filters the bundles into jobs_ and adds up their sizes; StartNext
 * moves jobs into running_ up to the limit, and JobDone takes a download out again, then either
 * ends the operation or refills the free slot. Success, failure and Stop meet in Finish, which
 * clears the running set before it completes the operation. PercentComplete and GetDownloadStatus
 * read the same counters while this goes on.
 */
#include "engine/content/DownloadDependenciesOperation.h"

#include <algorithm>
#include <unordered_set>

#include "engine/content/BundleCache.h"
#include "engine/content/BundleLocations.h"
#include "engine/content/ContentError.h"
#include "engine/content/ContentPaths.h"
#include "engine/content/ContentSystem.h"
#include "engine/core/Engine.h"

namespace engine::content {

DownloadDependenciesOperation::DownloadDependenciesOperation(LocationList locations)
    : locations_(std::move(locations))
{
}

DownloadDependenciesOperation::~DownloadDependenciesOperation() = default;

float DownloadDependenciesOperation::PercentComplete() const
{
    // A finished operation reports 1 even when it failed or had nothing to download, where the
    // byte counts alone would not show the end.
    if (IsDone()) {
        return 1.0f;
    }
    return GetDownloadStatus().Percent();
}

DownloadStatus DownloadDependenciesOperation::GetDownloadStatus() const
{
    DownloadStatus status;
    status.TotalBytes = totalBytes_;
    status.DownloadedBytes = finishedBytes_;
    for (const auto& download : running_) {
        std::int64_t bytes = static_cast<std::int64_t>(download->DownloadedBytes());
        // Caps a transfer at its expected size, so 1,050 bytes received of an expected 1,000 count
        // as 1,000. Without a known size the raw count is used.
        if (download->ExpectedSize() > 0) {
            bytes = std::min(bytes, download->ExpectedSize());
        }
        status.DownloadedBytes += bytes;
    }
    status.IsDone = IsDone();
    return status;
}

void DownloadDependenciesOperation::Execute()
{
    ContentSystem& system = ContentSystem::Current();
    BundleCache& cache = BundleCache::Current();
    std::unordered_set<const ResourceLocation*> seen;
    for (const auto& bundle : BundlesOf(locations_)) {
        // Several assets can share a bundle; the pointer set queues and counts it once.
        if (!seen.insert(bundle.get()).second) {
            continue;
        }
        std::string url = system.Manager().TransformInternalId(*bundle);
        // An id that the transform maps to something other than a remote address needs no
        // download.
        if (!IsRemoteUrl(url)) {
            continue;
        }
        if (const auto* options = bundle->DataAs<AssetBundleRequestOptions>()) {
            if (!BundleCache::IsValidBundleName(options->BundleName())) {
                throw PathConfinementError("Refused bundle \"" + std::string(bundle->PrimaryKey())
                    + "\": its bundle name \"" + options->BundleName() + "\" is not a plain file name");
            }
            const auto hash = Hash128::Parse(options->Hash());
            if (hash && cache.IsCached(options->BundleName(), *hash)) {
                continue;
            }
            // A size below zero counts as 0 so that it cannot shrink the total. A bundle without
            // options is still queued but adds nothing here.
            totalBytes_ += std::max<std::int64_t>(options->BundleSize(), 0);
        }
        jobs_.push_back({std::move(url), bundle});
    }
    if (jobs_.empty()) {
        Finish({});
        return;
    }
    StartNext();
}

void DownloadDependenciesOperation::StartNext()
{
    while (!IsDone() && running_.size() < kInFlight && next_ < jobs_.size()) {
        // The reference stays valid through the loop body because jobs_ grows only in Execute,
        // before the first start.
        const Job& job = jobs_[next_++];
        std::string buffer;
        if (!buffers_.empty()) {
            buffer = std::move(buffers_.back());
            buffers_.pop_back();
        }
        auto download = std::make_unique<BundleDownload>(
            job.url, job.location->DataAs<AssetBundleRequestOptions>(), std::move(buffer));
        BundleDownload* raw = download.get();
        // Entered into running_ before Start, because JobDone looks the download up there and
        // ignores one it does not find.
        running_.push_back(std::move(download));
        raw->Start([this, raw](BundleDownload::Outcome& outcome) { JobDone(raw, outcome); });
    }
}

void DownloadDependenciesOperation::JobDone(BundleDownload* download, BundleDownload::Outcome& outcome)
{
    // Completing the operation can drop the last outside reference; this one keeps the members
    // alive until the function returns.
    auto keep = shared_from_this();
    const auto it = std::find_if(
        running_.begin(), running_.end(), [download](const auto& entry) { return entry.get() == download; });
    if (it == running_.end()) {
        return;
    }
    finishedBytes_ += static_cast<std::int64_t>(outcome.bytes.size());
    // The byte count above has to be read before this move. The string's storage goes to a later
    // download instead of being allocated again.
    buffers_.push_back(std::move(outcome.bytes));
    // The callback runs inside the download; it is destroyed once this frame's work is done.
    std::shared_ptr<BundleDownload> finished(it->release());
    running_.erase(it);
    Engine::Current().Post([finished] { });
    if (!outcome.ok) {
        Finish(outcome.error);
        return;
    }
    if (running_.empty() && next_ == jobs_.size()) {
        Finish({});
        return;
    }
    StartNext();
}

void DownloadDependenciesOperation::Stop()
{
    if (IsDone()) {
        return;
    }
    Finish("The download was stopped");
}

void DownloadDependenciesOperation::Finish(std::string error)
{
    for (auto& download : running_) {
        download->Stop();
    }
    running_.clear();
    buffers_.clear();
    BundleCache& cache = BundleCache::Current();
    // A flush failure turns a success into an error, but does not replace an error that came
    // first.
    try {
        cache.Flush();
    } catch (const std::exception& flushError) {
        if (error.empty()) {
            error = std::string("The bundle cache index cannot be written: ") + flushError.what();
        }
    }
    if (!error.empty()) {
        CompleteWithError(std::make_exception_ptr(ContentError(error)));
        return;
    }
    ContentSystem::Current().RunPendingBundleCacheClean();
    Complete({}, true, nullptr);
}

void DownloadDependenciesOperation::Destroy()
{
    for (auto& download : running_) {
        download->Stop();
    }
    running_.clear();
}

} // namespace engine::content
