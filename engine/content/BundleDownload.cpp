#include "engine/content/BundleDownload.h"

#include "engine/content/BundleCache.h"
#include "engine/content/ContentHash.h"
#include "engine/content/Hash128.h"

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
    connection_.Disconnect();
    request_.Dispose();
}

std::uint64_t BundleDownload::DownloadedBytes() const { return done_ ? finalBytes_ : request_.DownloadedBytes(); }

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

void BundleDownload::Completed()
{
    done_ = true;
    Outcome outcome;
    const std::string what = "Bundle " + (hasOptions_ ? "\"" + options_.BundleName() + "\" " : std::string()) + "from "
        + request_.Url();
    if (request_.Result() != engine::web::WebRequestResult::Success) {
        outcome.requestError = request_.Error();
        outcome.error = what + " could not be downloaded: " + request_.Error();
        if (request_.ResponseCode() != 0) {
            outcome.error += " (HTTP " + std::to_string(request_.ResponseCode()) + ")";
        }
    } else {
        outcome.bytes = request_.TakeData();
        finalBytes_ = outcome.bytes.size();
        if (hasOptions_) {
            if (const std::string wrong = Verify(outcome.bytes, options_); !wrong.empty()) {
                outcome.error = what + " was refused: " + wrong;
            } else if (const auto hash = Hash128::Parse(options_.Hash())) {
                try {
                    outcome.cachedFile = BundleCache::Current().Store(options_.BundleName(), *hash, outcome.bytes);
                } catch (const std::exception& error) {
                    outcome.error = what + " could not be cached: " + error.what();
                }
            }
        }
        outcome.ok = outcome.error.empty();
        if (!outcome.ok) {
            finalBytes_ = 0;
        }
    }
    request_.Dispose();
    if (auto callback = std::move(callback_)) {
        callback(outcome);
    }
}

} // namespace engine::content
