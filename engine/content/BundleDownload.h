#pragma once
// One remote bundle fetched into the bundle cache: a GET of its (transformed) address into
// memory, a check of the bytes against the catalog's size and 128-bit hash, then BundleCache's
// write through a staging file and a rename. The check and the write run on the content
// system's BackgroundQueue, the recording in the cache and the callback on the main thread.
// Bytes that fail the check are never cached. The bytes stay with the outcome, so a provider
// loads them without reading the file back.
//
// A location without bundle options (no hash known) is fetched and handed over unchecked and
// uncached. The download is owned by whoever started it; destroying it (or Stop) aborts the
// transfer and the callback never runs.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/content/AssetBundleRequestOptions.h"
#include "engine/core/Connection.h"
#include "engine/web/WebRequest.h"

namespace engine::content {

class BundleDownload {
public:
    struct Outcome {
        bool ok = false;
        std::string error; // says what failed, with the bundle and its address
        std::string requestError; // the transfer's own error text, when the transfer failed
        std::string bytes; // the fetched bytes on success
        std::filesystem::path cachedFile; // empty when the bundle was not cached
    };
    using Done = std::function<void(Outcome&)>;

    // `options` may be null; it is copied. `buffer` is memory to reuse for the body.
    BundleDownload(std::string url, const AssetBundleRequestOptions* options, std::string buffer = {});
    BundleDownload(const BundleDownload&) = delete;
    BundleDownload& operator=(const BundleDownload&) = delete;
    ~BundleDownload();

    void Start(Done done);
    // Aborts the transfer; the callback is not called.
    void Stop();

    const std::string& Url() const { return request_.Url(); }
    bool IsDone() const { return done_; }
    // Bytes received so far (all of them once done, 0 after a failure).
    std::uint64_t DownloadedBytes() const;
    std::int64_t ExpectedSize() const { return options_.BundleSize(); }

    // Checks `bytes` against the options' size and hash; empty when they match, else why not.
    static std::string Verify(std::string_view bytes, const AssetBundleRequestOptions& options);

private:
    struct Check;
    void Completed();
    void Checked(Check& check);
    void Finish(Outcome& outcome);

    engine::web::WebRequest request_;
    Connection connection_;
    AssetBundleRequestOptions options_;
    bool hasOptions_ = false;
    bool done_ = false;
    bool received_ = false;
    std::uint64_t finalBytes_ = 0;
    // Reset on Stop: a check still running on a worker then finds nobody to report to.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    Done callback_;
};

} // namespace engine::content
