/*
 * Fetches a bundle into memory, has a worker check and store it, and reports the outcome through
 * one callback. Start leads to Completed when the transfer ends; from there a failure or an
 * unhashed bundle goes straight to Finish, while the rest passes through a Check on the worker and
 * comes back to Checked. The worker gets copies of what it needs, and alive_ tells the posted step
 * whether the download still exists.
 */
#include "engine/content/BundleDownload.h"

#include "engine/content/BackgroundQueue.h"
#include "engine/content/BundleCache.h"
#include "engine/content/ContentHash.h"
#include "engine/content/Hash128.h"
#include "engine/core/Engine.h"

namespace engine::content {

BundleDownload::BundleDownload(std::string url, const AssetBundleRequestOptions* options, std::string buffer)
    : request_(engine::web::WebRequest::Get(std::move(url))), hasOptions_(options != nullptr)
{
    if (options) {
        options_ = *options;
        // A reply longer than the catalog says is wrong anyway; refusing it early bounds memory.
        if (options_.BundleSize() > 0) {
            request_.SetMaxBodySize(static_cast<std::uint64_t>(options_.BundleSize()));
        }
    }
    request_.SetBodyBuffer(std::move(buffer));
}

BundleDownload::~BundleDownload() { Stop(); }

void BundleDownload::Start(Done done)
{
    callback_ = std::move(done);
    connection_ = request_.Completed([this] { Completed(); });
    request_.Send();
}

void BundleDownload::Stop()
{
    // Resetting this makes the posted step skip Checked. The worker is not interrupted, so it may
    // still place the file, which this download then does not record.
    alive_.reset();
    connection_.Disconnect();
    request_.Dispose();
}

std::uint64_t BundleDownload::DownloadedBytes() const
{
    // The request is disposed once its body is taken, so finalBytes_ answers from then on: a
    // 5000-byte body reads 5000 during the check and 0 if the check fails.
    return done_ || received_ ? finalBytes_ : request_.DownloadedBytes();
}

// The cheap size test comes first: with 1000 in the catalog, 998 bytes are refused without
// hashing. A size of 0 or less, or an empty hash, skips its test.
std::string BundleDownload::Verify(std::string_view bytes, const AssetBundleRequestOptions& options)
{
    if (options.BundleSize() > 0 && static_cast<std::int64_t>(bytes.size()) != options.BundleSize()) {
        return "its size is " + std::to_string(bytes.size()) + " bytes, the catalog says "
            + std::to_string(options.BundleSize());
    }
    if (!options.Hash().empty()) {
        const std::string actual = ContentHash::Hash128Hex(bytes);
        if (actual != options.Hash()) {
            return "its hash is " + actual + ", the catalog says " + options.Hash();
        }
    }
    return {};
}

struct BundleDownload::Check {
    std::string what;
    AssetBundleRequestOptions options;
    Hash128 hash;
    std::filesystem::path folder;
    BundleCache::FileWriter writer;
    Outcome outcome;
};

void BundleDownload::Completed()
{
    Outcome outcome;
    const std::string what = "Bundle " + (hasOptions_ ? "\"" + options_.BundleName() + "\" " : std::string()) + "from "
        + request_.Url();
    if (request_.Result() != engine::web::WebRequestResult::Success) {
        outcome.requestError = request_.Error();
        outcome.error = what + " could not be downloaded: " + request_.Error();
        if (request_.ResponseCode() != 0) {
            outcome.error += " (HTTP " + std::to_string(request_.ResponseCode()) + ")";
        }
        Finish(outcome);
        return;
    }
    outcome.bytes = request_.TakeData();
    finalBytes_ = outcome.bytes.size();
    received_ = true;
    request_.Dispose();
    const auto hash = hasOptions_ ? Hash128::Parse(options_.Hash()) : std::nullopt;
    if (!hasOptions_ || !hash) {
        // Nothing to check against: handed over as fetched, and not cached.
        outcome.ok = true;
        Finish(outcome);
        return;
    }
    BundleCache& cache = BundleCache::Current();
    if (!cache.Ready()) {
        outcome.error = what + " could not be cached: the bundle cache in " + cache.Folder().generic_string()
            + " is not usable";
        Finish(outcome);
        return;
    }
    // Folder and writer are read here, so the worker does not need the current cache object.
    auto check = std::make_shared<Check>(Check {what, options_, *hash, cache.Folder(), cache.GetFileWriter(), {}});
    check->outcome.bytes = std::move(outcome.bytes);
    Engine* engine = &Engine::Current();
    std::weak_ptr<bool> alive = alive_;
    // The worker passes `this` along without using it, as the download may be gone by then.
    BackgroundQueue::Current().Run([check, engine, alive, this] {
        Outcome& result = check->outcome;
        if (const std::string wrong = Verify(result.bytes, check->options); !wrong.empty()) {
            result.error = check->what + " was refused: " + wrong;
        } else {
            try {
                // A throwing write becomes an error text, so the posted step still runs and the
                // callback hears of it.
                result.cachedFile
                    = BundleCache::Place(check->folder, check->options.BundleName(), check->hash, result.bytes, check->writer);
            } catch (const std::exception& error) {
                result.error = check->what + " could not be cached: " + error.what();
            }
        }
        engine->Post([check, alive, this] {
            // Tested here and not on the worker, because Stop may come between the two.
            if (alive.lock()) {
                Checked(*check);
            }
        });
    });
}

void BundleDownload::Checked(Check& check)
{
    Outcome& outcome = check.outcome;
    // An empty error is the worker's sign of success.
    if (outcome.error.empty()) {
        BundleCache::Current().Record(
            check.options.BundleName(), check.hash, static_cast<std::int64_t>(outcome.bytes.size()));
        outcome.ok = true;
    }
    Finish(outcome);
}

void BundleDownload::Finish(Outcome& outcome)
{
    done_ = true;
    if (!outcome.ok) {
        finalBytes_ = 0;
    }
    request_.Dispose();
    // Moved to a local, the callback outlives a download that it causes to be destroyed. No member
    // is touched after the call.
    if (auto callback = std::move(callback_)) {
        callback(outcome);
    }
}

} // namespace engine::content
