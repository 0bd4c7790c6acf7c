#pragma once
// What Content::DownloadDependenciesAsync runs: every remote bundle that the given locations need
// (a bundle location itself, or the bundles an asset lives in) and that the bundle cache does not
// hold at the catalog's hash is fetched into the cache. The web client runs at most 8 transfers at
// a time; this keeps up to kInFlight requests handed to it, so a finished transfer is followed
// at once by the next one instead of waiting for the next frame to start it (and at most
// kInFlight bodies are held in memory). Its
// download status counts the bytes of those bundles only (what is cached is not downloaded
// again) and grows as bytes arrive.
//
// The first bundle that fails (no reply, an HTTP error, bytes that fail the hash check, a write
// that fails) stops the others and fails the operation with a message naming the bundle; what
// was verified and cached by then stays cached. Stop() ends it the same way with "stopped";
// releasing the last reference while it runs stops it too, so a download given up by its owner
// never goes on writing into the cache. A success carries out a bundle-cache clean that a
// catalog update left pending (Content::UpdateCatalogs).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/AsyncOperationBase.h"
#include "engine/content/BundleDownload.h"
#include "engine/content/ResourceLocation.h"

namespace engine::content {

class DownloadDependenciesOperation final : public AsyncOperationBase {
public:
    static constexpr std::size_t kInFlight = 32;

    explicit DownloadDependenciesOperation(LocationList locations);
    ~DownloadDependenciesOperation() override;

    std::string DebugName() const override { return "DownloadDependencies"; }
    float PercentComplete() const override;
    DownloadStatus GetDownloadStatus() const override;

    // Aborts the running transfers and fails the operation ("The download was stopped").
    void Stop();

protected:
    void Execute() override;
    void Destroy() override;
    void ReleasedWhileRunning() override { Stop(); }

private:
    struct Job {
        std::string url;
        std::shared_ptr<const ResourceLocation> location;
    };

    void StartNext();
    void JobDone(BundleDownload* download, BundleDownload::Outcome& outcome);
    void Finish(std::string error);

    LocationList locations_;
    std::vector<Job> jobs_;
    std::size_t next_ = 0;
    std::vector<std::unique_ptr<BundleDownload>> running_;
    std::vector<std::string> buffers_;
    std::int64_t totalBytes_ = 0;
    std::int64_t finishedBytes_ = 0;
};

} // namespace engine::content
